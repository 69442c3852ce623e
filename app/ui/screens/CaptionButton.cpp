/*
 * Paints an upper-cased monospaced caption in a settable colour, inset by padding that leaves room
 * for the focus ring. For accessibility each CaptionButton is a button that reports a selected
 * state only after setSelected has been called on it.
 */
#include "app/ui/screens/CaptionButton.h"

#include "app/ui/frame/ChoiceAccessible.h"
#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {

namespace {

QAccessibleInterface* accessibleCaption(const QString&, QObject* object)
{
    // Any other object gets null, so this factory claims only caption buttons.
    if (auto* button = qobject_cast<CaptionButton*>(object))
        return new ChoiceAccessible(button, QAccessible::Button, [button]() -> std::optional<bool> {
            // A button never given setSelected reports no selected state at all.
            return button->isSelectable() ? std::optional<bool>(button->isSelected()) : std::nullopt;
        });
    return nullptr;
}

} // namespace

CaptionButton::CaptionButton(const QString& text, qreal size, QWidget* parent)
    : QAbstractButton(parent), color_(Theme::muted())
{
    // A function-local static initialises once, so the factory is installed only on the first
    // construction, however many buttons follow.
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(accessibleCaption), true);
    setText(text.toUpper());
    setFont(Theme::Fonts::mono(size, QFont::Normal, size * 0.12));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CaptionButton::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
}

void CaptionButton::setSelected(bool selected)
{
    // Set even when the selection is unchanged, so the first call always makes the button one of a
    // set of tabs.
    selectable_ = true;
    if (selected == selected_)
        return;
    selected_ = selected;
    // Only the selected flag is marked as changed in the announced event.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize CaptionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // For example, a caption advance of 40 gives a width of 40 + 2 + 8 = 50.
    return {metrics.horizontalAdvance(text()) + 2 + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(color_);
    painter.drawText(rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    Theme::paintFocusRing(painter, *this, 2);
}

} // namespace qf
