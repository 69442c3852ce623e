#include "app/ui/frame/Hairline.h"

#include "app/ui/frame/ShortBands.h"
#include "app/ui/frame/Theme.h"

#include <QPainter>

namespace qf {

Hairline::Hairline(Qt::Orientation orientation, QWidget* parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Hairline::paintEvent(QPaintEvent*)
{
    // The colour is translucent: one fill down a tall vertical line would start Qt's helper threads.
    QPainter painter(this);
    ShortBands::fill(painter, rect(), Theme::hairline());
}

} // namespace qf
