/*
 * Shows a caption in upper case in a tracked monospaced face; both setters compare first and only
 * touch the label when the value changes.
 */
#include "app/ui/frame/MonoLabel.h"

#include "app/ui/frame/Theme.h"

namespace qf {

MonoLabel::MonoLabel(const QString& text, qreal size, const QColor& color, QWidget* parent) : QLabel(parent)
{
    setFont(Theme::Fonts::mono(size, QFont::Normal, size * 0.12));
    setColor(color);
    setCaption(text);
}

void MonoLabel::setCaption(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper != QLabel::text())
        setText(upper);
}

void MonoLabel::setColor(const QColor& color)
{
    QPalette palette = this->palette();
    if (palette.color(QPalette::WindowText) == color)
        return;
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

} // namespace qf
