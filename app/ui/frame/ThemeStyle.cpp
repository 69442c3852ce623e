/*
 * Restyles Fusion's menu bar, menus, tool tips, focus rings and scroll bars in the theme's
 * colours, passing every other request to Fusion. Sizing and painting share the padding constants,
 * so sizeFromContents reserves the room that drawMenuItem and drawMenuBarItem paint into. Scroll
 * bars are laid out without arrow buttons in subControlRect, and drawComplexControl reuses that
 * layout to paint only the handle.
 */
#include "app/ui/frame/ThemeStyle.h"

#include "app/ui/frame/SymbolIconEngine.h"
#include "app/ui/frame/Theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace qf {

namespace {

// Full cross-section of a scroll bar; the painted handle is this less twice the inset.
constexpr int scrollBarThickness = 10;
constexpr int scrollHandleInset = 2;
constexpr int scrollHandleMinimumLength = 24;
constexpr int menuBorder = 1;
constexpr int menuVerticalPadding = 4;
constexpr int separatorMargin = 4;
const QMargins menuItemPadding(20, 4, 24, 4);
const QMargins menuBarItemPadding(10, 4, 10, 4);
// Room between an item's text and its shortcut.
constexpr int shortcutGap = 12;
// Room after the column of check marks or icons.
constexpr int markColumnGap = 4;

void fillWithBorder(QPainter& painter, const QRect& rect, const QColor& background)
{
    painter.fillRect(rect, background);
    painter.save();
    painter.setPen(Theme::hairline());
    painter.setBrush(Qt::NoBrush);
    // drawRect with a 1 px pen covers one pixel past the right and bottom of a QRect, so the rect
    // is shrunk by one to keep the outline inside the filled area.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace

// Everything not overridden here falls through to Fusion; QProxyStyle takes ownership of the style
// it wraps.
ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarThickness;
    case PM_ScrollBarSliderMin:
        // Qt's minimum covers the whole hit area, so the insets are added: 24 + 2 × 2 = 28 keeps
        // the painted handle at least 24 long.
        return scrollHandleMinimumLength + 2 * scrollHandleInset;
    case PM_MenuPanelWidth:
        return menuBorder;
    case PM_MenuVMargin:
        return menuVerticalPadding;
    case PM_MenuHMargin:
        // No side margin: menuItemPadding supplies the horizontal room inside each item.
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                   const QWidget* widget) const
{
    if (type == CT_MenuBarItem)
        return contentsSize.grownBy(menuBarItemPadding);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return {contentsSize.width(), 1 + 2 * separatorMargin};
    QSize size = contentsSize;
    if (item->text.contains(u'\t'))
        size.rwidth() += shortcutGap;
    if (!item->icon.isNull()) {
        const int small = pixelMetric(PM_SmallIconSize, option, widget);
        // The mark column is as wide as the widest icon in the menu or this icon at small size,
        // plus a gap, so labels line up across items: contents 100 by 18 with a 16 px icon and no
        // shortcut give 100 + 16 + 4 = 120, then padding makes 164 by 26.
        size.rwidth() +=
            std::max(item->maxIconWidth, item->icon.actualSize(QSize(small, small)).width()) + markColumnGap;
    } else if (item->menuHasCheckableItems) {
        size.rwidth() += std::max(item->maxIconWidth, pixelMetric(PM_IndicatorWidth, option, widget)) + markColumnGap;
    } else {
        size.rwidth() += item->maxIconWidth;
    }
    return size.grownBy(menuItemPadding);
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    // No arrow buttons: the groove is the whole bar and the handle runs along all of it.
    const QRect groove = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? groove.width() : groove.height();
    int handleLength = length;
    // Equal bounds mean there is nothing to scroll, so the handle fills the bar.
    if (bar->maximum != bar->minimum) {
        // Computed in 64 bits so pageStep times length, and a range near the int limits, do not
        // overflow.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // The handle takes the page's share of page plus range: length 200, range 0 to 300 and
        // pageStep 100 give 100 × 200 / 400 = 50, then clamped to at least 28 and at most the
        // length.
        handleLength = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
        handleLength = std::min(std::max(handleLength, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
    }
    // Maps the position into the free span length minus handleLength, reversed when upsideDown:
    // position 150 of 300 with the 50 px handle above starts at 75.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handleLength,
                                              bar->upsideDown);
    const QRect handle = horizontal ? QRect(groove.left() + start, groove.top(), handleLength, groove.height())
                                    : QRect(groove.left(), groove.top() + start, groove.width(), handleLength);
    QRect result;
    switch (subControl) {
    case SC_ScrollBarGroove:
        result = groove;
        break;
    case SC_ScrollBarSlider:
        result = handle;
        break;
    case SC_ScrollBarSubPage:
        // From the groove's start to the handle's first column: with the groove 0 to 199 and the
        // handle at 75, the right edge moves by 75 − 199 and ends at 75.
        result = horizontal ? groove.adjusted(0, 0, handle.left() - groove.right(), 0)
                            : groove.adjusted(0, 0, 0, handle.top() - groove.bottom());
        break;
    case SC_ScrollBarAddPage:
        result = horizontal ? groove.adjusted(handle.right() - groove.left(), 0, 0, 0)
                            : groove.adjusted(0, handle.bottom() - groove.top(), 0, 0);
        break;
    default:
        // Arrow buttons and any other part get an empty rect, so they take no room and receive no
        // clicks.
        return {};
    }
    return visualRect(bar->direction, bar->rect, result);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // A button's ring goes round the whole button, in its padding, never through its text.
        Theme::paintFocusRing(
            *painter, qobject_cast<const QAbstractButton*>(widget) ? QRectF(widget->rect()) : QRectF(option->rect), 4);
        return;
    case PE_PanelMenu:
        painter->fillRect(option->rect, Theme::raised());
        return;
    case PE_FrameMenu:
    case PE_PanelTipLabel:
        fillWithBorder(*painter, option->rect, Theme::raised());
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    switch (element) {
    case CE_MenuItem:
        // An option of the wrong type draws nothing rather than falling back to Fusion.
        if (item)
            drawMenuItem(*item, *painter, widget);
        return;
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, Theme::raised());
        return;
    case CE_MenuBarItem:
        if (item)
            drawMenuBarItem(*item, *painter);
        return;
    case CE_MenuBarEmptyArea:
        painter->fillRect(option->rect, Theme::canvas());
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The groove stays transparent; only the handle is drawn.
    if (!(option->subControls & SC_ScrollBarSlider))
        return;
    // The lighter muted fill needs both the mouse over the bar and the handle as the active part,
    // so hovering the empty groove keeps the hairline colour.
    const bool hovered = (option->state & State_MouseOver) && (option->activeSubControls & SC_ScrollBarSlider);
    const QRect handle =
        subControlRect(control, option, SC_ScrollBarSlider, widget)
            .marginsRemoved(QMargins(scrollHandleInset, scrollHandleInset, scrollHandleInset, scrollHandleInset));
    painter->fillRect(handle, hovered ? Theme::muted() : Theme::hairline());
}

QIcon ThemeStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The menu bar asks for this at construction; Fusion's decodes several image files for it.
    if (icon == SP_ToolBarHorizontalExtensionButton)
        return QIcon(new SymbolIconEngine(QStringLiteral("chevron.right.2")));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void ThemeStyle::drawMenuItem(const QStyleOptionMenuItem& item, QPainter& painter, const QWidget* widget) const
{
    // Filled whole, then only the band inside the 4 px margins gets the hairline: 1 px in a 9 px
    // separator.
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        painter.fillRect(item.rect, Theme::raised());
        painter.fillRect(item.rect.adjusted(0, separatorMargin, 0, -separatorMargin), Theme::hairline());
        return;
    }
    const bool enabled = item.state & State_Enabled;
    const bool selected = item.state & State_Selected;
    painter.fillRect(item.rect, selected ? Theme::accentDeep() : Theme::raised());

    const QRect content = item.rect.marginsRemoved(menuItemPadding);
    // Starts at the menu's widest icon; widened below to the check indicator when the menu has
    // checkable items.
    int markColumn = item.maxIconWidth;
    if (!item.icon.isNull()) {
        const int small = pixelMetric(PM_SmallIconSize, &item, widget);
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Active : QIcon::Normal;
        // Requested at the device's pixel ratio so the icon stays sharp on high-density screens;
        // the mode follows enabled and selected, the state follows checked.
        const QPixmap pixmap = item.icon.pixmap(QSize(small, small), painter.device()->devicePixelRatio(), mode,
                                                item.checked ? QIcon::On : QIcon::Off);
        const QRect box(item.rect.left(), item.rect.top() + (item.rect.height() - small) / 2, small, small);
        painter.drawPixmap(box, pixmap);
    } else if (item.menuHasCheckableItems) {
        const int side = pixelMetric(PM_IndicatorWidth, &item, widget);
        markColumn = std::max(markColumn, side);
        if (item.checked) {
            QStyleOptionMenuItem mark = item;
            mark.rect = QRect(item.rect.left(), item.rect.top() + (item.rect.height() - side) / 2, side, side);
            // On in every case since only checked items reach here; enabled and selected are
            // carried over so the mark matches the row.
            mark.state = enabled ? (State_Enabled | State_On) : State_On;
            if (selected)
                mark.state |= State_Selected;
            QProxyStyle::drawPrimitive(PE_IndicatorMenuCheckMark, &mark, &painter, widget);
        }
    }

    QRect textRect = content.adjusted(markColumn, 0, 0, 0);
    // Keeps label text out of the shortcut column the menu reserves.
    textRect.setWidth(textRect.width() - item.reservedShortcutWidth);
    const int flags = textFlags(item, widget, Qt::AlignLeft | Qt::AlignVCenter);
    // −1 when there is no shortcut; left(−1) then returns the whole text, and the shortcut branch
    // is skipped.
    const qsizetype tab = item.text.indexOf(u'\t');
    painter.save();
    painter.setFont(item.font);
    painter.setPen(enabled ? Theme::text() : Theme::muted());
    if (tab >= 0) {
        const QRect shortcutRect(textRect.topRight(), QPoint(content.right(), textRect.bottom()));
        painter.drawText(visualRect(item.direction, item.rect, shortcutRect), flags, item.text.mid(tab + 1));
    }
    painter.drawText(visualRect(item.direction, item.rect, textRect), flags, item.text.left(tab));
    painter.restore();

    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
        const int side = pixelMetric(PM_MenuButtonIndicator, &item, widget);
        QStyleOptionMenuItem arrow = item;
        // A square of the menu button indicator size against the item's right edge, centred
        // vertically, mirrored for right-to-left.
        arrow.rect = visualRect(
            item.direction, item.rect,
            QRect(item.rect.right() - side + 1, item.rect.top() + (item.rect.height() - side) / 2, side, side));
        // The arrow primitive is given the theme's text or muted colour as ButtonText.
        arrow.palette.setColor(QPalette::ButtonText, enabled ? Theme::text() : Theme::muted());
        QProxyStyle::drawPrimitive(item.direction == Qt::RightToLeft ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight,
                                   &arrow, &painter, widget);
    }
}

void ThemeStyle::drawMenuBarItem(const QStyleOptionMenuItem& item, QPainter& painter) const
{
    painter.fillRect(item.rect, (item.state & State_Selected) ? Theme::raised() : Theme::canvas());
    painter.save();
    painter.setFont(item.font);
    painter.setPen((item.state & State_Enabled) ? Theme::text() : Theme::muted());
    painter.drawText(item.rect.marginsRemoved(menuBarItemPadding), textFlags(item, nullptr, Qt::AlignCenter),
                     item.text);
    painter.restore();
}

int ThemeStyle::textFlags(const QStyleOption& option, const QWidget* widget, Qt::Alignment alignment) const
{
    // Ampersand mnemonics are interpreted; TextHideMnemonic then hides the underline when the
    // style hint says shortcuts are not underlined.
    int flags = int(alignment) | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!styleHint(SH_UnderlineShortcut, &option, widget))
        flags |= Qt::TextHideMnemonic;
    return flags;
}

} // namespace qf
