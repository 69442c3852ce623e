#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <random>
#include <vector>

namespace qf {

// The dust motes floating outwards over the ambient background: they come in at random places,
// drift, fade and go, each drawn again only once it has moved a whole pixel.
class AmbientMotes {
public:
    struct Mote {
        QPointF position;
        QPointF velocity;
        qreal side;
        qreal alpha;
        qreal age;
        // Where and how strongly it was last drawn: it stays there until it has moved a pixel.
        QPointF drawnPosition;
        qreal drawnAlpha;
    };

    // The box a mote drawn at `centre`, `side` wide, is drawn into.
    static QRectF moteBox(QPointF centre, qreal side);
    // The pixels a mote drawn at `centre`, `side` wide, may change: what a frame repaints where it
    // was and where it is.
    static QRect moteArea(QPointF centre, qreal side);
    // Whether a mote drawn at `drawn` must be drawn again at `now`: once it has moved a whole device
    // pixel across or down. A smaller move changes its few pixels by a shade, and repainting it for
    // that costs a whole frame.
    static bool movedAPixel(QPointF drawn, QPointF now, qreal devicePixelRatio);
    // The pixels `mote` changes where it was last drawn.
    static QRect areaOf(const Mote& mote);

    const std::vector<Mote>& motes() const { return motes_; }
    // Moves the motes on by `seconds` in a view of `size`, lets old ones go and new ones in; where
    // that changed the picture.
    std::vector<QRect> advance(double seconds, QSizeF size, qreal devicePixelRatio);

private:
    double birthDebt_ = 0;
    std::mt19937 random_{0x51u};
    std::vector<Mote> motes_;
};

} // namespace qf
