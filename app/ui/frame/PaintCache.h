#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QWidget;

namespace qf {

// Keeps a label's or button's last painting as a picture and paints that again while what it shows
// is unchanged, so text over an animated background costs one small copy, not a new layout, each
// time the background repaints beneath it. After any input or change event, or a change of text,
// selection, pressed state, focus, hover, size or pixel ratio, it paints itself once and the
// picture is taken again.
class PaintCache : public QObject {
    Q_OBJECT

public:
    // Caches `widget`'s painting for as long as it lives.
    static void install(QWidget& widget);

    int paintings() const { return paintings_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the widget's painting depends on beyond its events, compared field by field on every
    // paint: cheap enough for a label repainted several times a second.
    struct State {
        QSize size;
        qreal pixelRatio = 1;
        bool enabled = false;
        bool focused = false;
        bool hovered = false;
        int selectionStart = -1;
        QString selection;
        bool down = false;
        bool checked = false;
        QString text;
        bool operator==(const State&) const = default;
    };

    explicit PaintCache(QWidget& widget);
    State state() const;
    void refresh();

    QWidget& widget_;
    QImage picture_;
    State key_;
    bool painting_ = false;
    bool refreshQueued_ = false;
    int paintings_ = 0;
};

} // namespace qf
