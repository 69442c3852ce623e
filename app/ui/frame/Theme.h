#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace qf {

// The app's palette and display font.
struct Theme {
    static QColor canvas() { return QColor(11, 11, 14); }
    static QColor raised() { return QColor(20, 20, 24); }
    static QColor text() { return QColor(237, 234, 228); }
    static QColor accentDeep() { return QColor(28, 43, 110); }
    static QColor accent() { return QColor(125, 151, 255); }
    static QColor muted(bool increasedContrast)
    {
        return increasedContrast ? QColor(180, 180, 184) : QColor(138, 138, 143);
    }
    static QColor hairline(bool increasedContrast)
    {
        return QColor(255, 255, 255, increasedContrast ? qRound(0.24 * 255) : qRound(0.12 * 255));
    }

    // Registers the bundled "InstrumentSerif-Regular" face; answers a serif fallback when the
    // font file was not bundled.
    static QFont displayFont(qreal pointSize);

    // Fills a window or panel with the background and gives its text the theme's text colour.
    static void paintWindow(QWidget& window, const QColor& background);
};

} // namespace qf
