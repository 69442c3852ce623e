#pragma once

#include "core/ArtworkRef.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>

#include <optional>

class QApplication;
class QPainter;
class QWidget;

namespace qf {

// The one look of the app: palette, type, the standard animation. Sizes are logical pixels.
// Colours that depend on Increase Contrast are evaluated at each use.
struct Theme {
    static QColor canvas() { return QColor(11, 11, 14); }
    static QColor raised() { return QColor(20, 20, 24); }
    static QColor text() { return QColor(237, 234, 228); }
    static QColor accentDeep() { return QColor(28, 43, 110); }
    static QColor accent() { return QColor(125, 151, 255); }
    static QColor muted();
    static QColor hairline();

    // The accent for a track's artwork: its most saturated colour made readable on the canvas, or
    // the theme's accent.
    static QColor accentFor(const std::optional<ArtworkRef>& artwork);

    struct Fonts {
        // The system font at 12, for secondary text such as the notice banner.
        static QFont secondary();
        // The system font at a size and weight.
        static QFont system(qreal size, QFont::Weight weight = QFont::Normal);
        // The system's monospaced face at a size, with an optional tracking in logical pixels.
        static QFont mono(qreal size, QFont::Weight weight = QFont::Normal, qreal tracking = 0);
        // The "InstrumentSerif-Regular" display face from the program's data folder (a serif fallback
        // when it is missing).
        static QFont display(qreal size, qreal tracking = 0);
    };

    // The standard animation: a short spring-like ease, or a linear 0.15 s change under Reduce Motion.
    struct Motion {
        int milliseconds;
        QEasingCurve curve;
    };
    static Motion motion();

    // The keyboard focus: a 2 px accent ring just inside `bounds`, with rounded corners.
    static void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius);
    // The ring around a whole control while it has the keyboard focus; nothing otherwise.
    static void paintFocusRing(QPainter& painter, const QWidget& control, qreal radius = 4);

    // Fills a window or panel with a background and gives its text the theme's text colour.
    static void paintWindow(QWidget& window, const QColor& background);

    // Gives the whole application the theme's colours: windows, menus and the menu bar, scroll
    // bars, tool tips, text fields and selections, so every text stays readable on the canvas.
    static void applyToApplication(QApplication& application);
};

} // namespace qf
