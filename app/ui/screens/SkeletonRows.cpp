/*
 * Paints a loading placeholder as rows of bars: in each row two bars start at the left, their
 * widths taken from a pattern of four, and one short bar is held to the right edge.
 */
#include "app/ui/screens/SkeletonRows.h"

#include "app/ui/frame/Theme.h"

#include <QPainter>

#include <array>

namespace qf {

namespace {

// Widths of each row's first and second bars, indexed by the row number modulo 4.
constexpr std::array<int, 4> firstBar = {220, 180, 260, 200};
constexpr std::array<int, 4> secondBar = {140, 110, 160, 120};
constexpr int barHeight = 10;
constexpr int spacing = 12;
constexpr int inset = 24;
constexpr int lastBar = 32;

} // namespace

SkeletonRows::SkeletonRows(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("skeleton"));
    setAccessibleName(QStringLiteral("Loading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SkeletonRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor bar = Theme::raised();
    for (int row = 0; row < rows; ++row) {
        // Centres the bar in its row: row 2 gives 2 * 28 + (28 - 10) / 2 = 65.
        const int top = row * rowHeight + (rowHeight - barHeight) / 2;
        const std::size_t pattern = static_cast<std::size_t>(row % 4);
        painter.fillRect(inset, top, firstBar[pattern], barHeight, bar);
        painter.fillRect(inset + firstBar[pattern] + spacing, top, secondBar[pattern], barHeight, bar);
        // Placed from the right edge, so this bar follows the widget's width while the left bars
        // keep theirs.
        painter.fillRect(width() - inset - lastBar, top, lastBar, barHeight, bar);
    }
}

} // namespace qf
