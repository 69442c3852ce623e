/*
 * Draws one sidebar row as a checkable button whose checked state is its active mark: raised fill,
 * accent bar and text colour when checked, muted text otherwise. The size comes from the font and
 * fixed padding; text that does not fit is elided. A factory, installed once, makes assistive
 * technology read each row as a list item, selected when active.
 */
#include "app/ui/root/SidebarItem.h"

#include "app/ui/frame/ChoiceAccessible.h"
#include "app/ui/frame/Theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace qf {

namespace {

constexpr int verticalPadding = 5;
constexpr int horizontalPadding = 6;
constexpr int barWidth = 2;

// Returns null for every object that is not a sidebar row, so other objects keep their usual
// accessible interface.
QAccessibleInterface* accessibleItem(const QString&, QObject* object)
{
    // Read as an item of the navigation list that is selected or not, not as a check box.
    if (auto* item = qobject_cast<SidebarItem*>(object))
        return new ChoiceAccessible(item, QAccessible::ListItem,
                                    [item]() -> std::optional<bool> { return item->isActive(); });
    return nullptr;
}

} // namespace

SidebarItem::SidebarItem(const QString& title, const std::optional<QString>& shortcutHint, QWidget* parent)
    : QAbstractButton(parent)
{
    // The static's initializer runs once per process, installing the factory when the first row is
    // made.
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(accessibleItem), true);
    setText(title);
    setObjectName(QStringLiteral("sidebar-item"));
    setAccessibleName(shortcutHint ? title + QStringLiteral(", ") + *shortcutHint : title);
    setFont(Theme::Fonts::system(13));
    setCheckable(true);
    // Tab only: a mouse click does not move the focus onto the row.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setActive(bool active)
{
    if (active != isChecked())
        setChecked(active);
}

QSize SidebarItem::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A 100-pixel title in a 16-pixel-high font asks for 112 by 26.
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

QSize SidebarItem::minimumSizeHint() const
{
    // Zero width lets the row narrow below its title; paintEvent then elides the text.
    return {0, sizeHint().height()};
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool active = isChecked();
    if (active) {
        painter.fillRect(rect(), Theme::raised());
        // The accent bar sits at x 0, two pixels wide, over the raised fill.
        painter.fillRect(QRect(0, 0, barWidth, height()), Theme::accent());
    }
    painter.setFont(font());
    painter.setPen(active ? Theme::text() : Theme::muted());
    // The text box is the row less the padding on each side; its width is what elision works
    // against.
    const QRect textBox = rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QString line = painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
    Theme::paintFocusRing(painter, *this, 3);
}

} // namespace qf
