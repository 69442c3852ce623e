#pragma once

#include <QImage>
#include <QObject>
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
    explicit PaintCache(QWidget& widget);
    QString stateKey() const;
    void refresh();

    QWidget& widget_;
    QImage picture_;
    QString key_;
    bool painting_ = false;
    bool refreshQueued_ = false;
    int paintings_ = 0;
};

} // namespace qf
