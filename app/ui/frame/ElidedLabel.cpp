/*
 * Keeps the full text apart from the shown text and elides it again to the current width whenever
 * either the text or the size changes.
 */
#include "app/ui/frame/ElidedLabel.h"

namespace qf {

ElidedLabel::ElidedLabel(const QFont& font, const QColor& colour, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    // The layout decides the width; the text follows it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
}

void ElidedLabel::setFullText(const QString& text)
{
    // An unchanged text returns early, sparing a font metrics pass.
    if (text == fullText_) {
        return;
    }
    fullText_ = text;
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Each resize elides again from fullText_, so widening brings back characters cut earlier.
    elide();
}

void ElidedLabel::elide()
{
    setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, width()));
}

} // namespace qf
