/*
 * Supplies the app's colours, fonts, animation timing and focus ring, and installs them on the
 * application. Colours that depend on DisplayPreferences are read at each call, so a change shows
 * at the next paint. accentFor packs artwork colours as 0xRRGGBB values for Contrast::accent and
 * unpacks its pick back into a QColor. applyToApplication installs ThemeStyle before the palette,
 * so the palette it sets is the one that stays.
 */
#include "app/ui/frame/Theme.h"

#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/ThemeStyle.h"
#include "core/Contrast.h"
#include "platform/process/ProgramModules.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <filesystem>
#include <vector>

namespace qf {

QColor Theme::muted()
{
    return DisplayPreferences::increaseContrast() ? QColor(180, 180, 184) : QColor(138, 138, 143);
}

QColor Theme::hairline()
{
    QColor colour(255, 255, 255);
    // The same white line at twice the opacity under Increase Contrast: 0.12 becomes 0.24.
    colour.setAlphaF(DisplayPreferences::increaseContrast() ? 0.24 : 0.12);
    return colour;
}

QColor Theme::accentFor(const std::optional<ArtworkRef>& artwork)
{
    // Candidates go in order background, then primary text; with no artwork, or artwork without
    // either colour, the list is empty.
    std::vector<std::uint32_t> candidates;
    if (artwork) {
        if (artwork->background())
            candidates.push_back(*artwork->background());
        if (artwork->primaryText())
            candidates.push_back(*artwork->primaryText());
    }
    // 0x0B0B0E is the canvas colour 11, 11, 14 packed as red, green, blue; when nothing is chosen
    // the theme's accent stands in.
    const auto chosen = Contrast::accent(candidates, 0x0B0B0E, 4.5);
    if (!chosen)
        return accent();
    // Unpacks the value byte by byte: 0x7D97FF gives 125, 151, 255.
    return QColor((*chosen >> 16) & 0xFF, (*chosen >> 8) & 0xFF, *chosen & 0xFF);
}

QFont Theme::Fonts::secondary()
{
    return system(12);
}

QFont Theme::Fonts::system(qreal size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Rounded to whole pixels and at least 1, so 11.6 gives 12 and 0.3 gives 1 rather than a size
    // of 0.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

QFont Theme::Fonts::mono(qreal size, QFont::Weight weight, qreal tracking)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QFont Theme::Fonts::display(qreal size, qreal tracking)
{
    // Registered once, on the first call; if loading fails the empty family is kept for the life
    // of the process and every later call takes the serif fallback.
    static const QString family = [] {
        // Installed in the program's data folder, where a build folder has it too.
        const std::filesystem::path file = programDataFolder() / "fonts" / "InstrumentSerif-Regular.ttf";
        const int id = QFontDatabase::addApplicationFont(QFile::decodeName(QByteArray::fromStdString(file.string())));
        // addApplicationFont returns -1 when the file cannot be loaded.
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font;
    if (family.isEmpty()) {
        font.setStyleHint(QFont::Serif);
        font.setFamily(QStringLiteral("serif"));
    } else {
        font.setFamily(family);
    }
    font.setPixelSize(qMax(1, qRound(size)));
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

Theme::Motion Theme::motion()
{
    if (DisplayPreferences::reduceMotion())
        return {150, QEasingCurve(QEasingCurve::Linear)};
    // Qt has no spring animation; an out-cubic ease of this length settles like the spring the
    // look was drawn with (response 0.24 s, nearly critically damped).
    return {300, QEasingCurve(QEasingCurve::OutCubic)};
}

void Theme::paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius)
{
    constexpr qreal width = 2;
    // Saved and restored so the caller's pen, brush and antialiasing are as they were afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent(), width));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the path, so insetting by half its width keeps the whole stroke inside
    // bounds: a 100 by 40 box is stroked on a path from 1,1 to 99,39.
    const qreal inset = width / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

void Theme::paintFocusRing(QPainter& painter, const QWidget& control, qreal radius)
{
    if (control.hasFocus())
        paintFocusRing(painter, QRectF(control.rect()), radius);
}

void Theme::paintWindow(QWidget& window, const QColor& background)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text());
    window.setPalette(palette);
    // Without auto-fill the widget does not paint its Window colour and whatever lies behind shows
    // through.
    window.setAutoFillBackground(true);
}

void Theme::applyToApplication(QApplication& application)
{
    // The style goes first: setting one can replace the application's palette.
    QApplication::setStyle(new ThemeStyle);
    QPalette palette;
    palette.setColor(QPalette::Window, canvas());
    palette.setColor(QPalette::WindowText, text());
    palette.setColor(QPalette::Base, canvas());
    palette.setColor(QPalette::AlternateBase, raised());
    palette.setColor(QPalette::Text, text());
    palette.setColor(QPalette::Button, raised());
    palette.setColor(QPalette::ButtonText, text());
    palette.setColor(QPalette::BrightText, text());
    palette.setColor(QPalette::Highlight, accentDeep());
    palette.setColor(QPalette::HighlightedText, text());
    palette.setColor(QPalette::ToolTipBase, raised());
    palette.setColor(QPalette::ToolTipText, text());
    palette.setColor(QPalette::PlaceholderText, muted());
    palette.setColor(QPalette::Link, accent());
    // Set after the all-group colours above, which would otherwise overwrite these disabled-only
    // entries.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted());
    application.setPalette(palette);
}

} // namespace qf
