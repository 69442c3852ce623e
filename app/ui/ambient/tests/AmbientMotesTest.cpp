#include "app/ui/ambient/AmbientMotes.h"
#include "app/ui/ambient/AmbientRaster.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(AmbientMotes, AMoteIsDrawnAgainOnlyOnceItHasMovedAWholeDevicePixel)
{
    struct Case {
        QPointF drawn;
        QPointF now;
        qreal ratio;
        bool moved;
    };
    const Case cases[] = {
        {{10, 10}, {10.99, 10}, 1, false},  {{10, 10}, {11, 10}, 1, true},   {{10, 10}, {10, 9}, 1, true},
        {{10, 10}, {10.8, 10.8}, 1, false}, {{10, 10}, {10.6, 10}, 2, true}, {{10, 10}, {10.4, 10.4}, 2, false},
        {{10.5, 3}, {9.4, 3}, 1, true},     {{10, 10}, {10, 10}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmbientMotes::movedAPixel(c.drawn, c.now, c.ratio), c.moved)
            << c.drawn.x() << "," << c.drawn.y() << " -> " << c.now.x() << "," << c.now.y() << " @" << c.ratio;
}

// A mote that moves is repainted where it was, or it leaves a trail, and where it is.
TEST(AmbientMotes, AMoveRepaintsWhereTheMoteWasAndWhereItIs)
{
    AmbientMotes motes;
    const QSizeF size(400, 300);
    motes.advance(1, size, 1);
    const std::vector<AmbientMotes::Mote> before = motes.motes();
    ASSERT_FALSE(before.empty());
    // A second moves every mote by two pixels or more, and none is old enough to go.
    QRegion repainted;
    for (const QRect& area : motes.advance(1, size, 1)) {
        repainted += area;
    }
    const std::vector<AmbientMotes::Mote>& after = motes.motes();
    ASSERT_GE(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(after[i].drawnPosition, before[i].drawnPosition);
        EXPECT_TRUE((QRegion(AmbientMotes::areaOf(before[i])) - repainted).isEmpty());
        EXPECT_TRUE((QRegion(AmbientMotes::areaOf(after[i])) - repainted).isEmpty());
    }
}

// A frame repaints a mote's area where it was and where it is: every pixel the mote changes there,
// drawn by hand into the window or by QPainter, lies in it, at any fraction of a pixel.
TEST(AmbientMotes, AMotesAreaHoldsEveryPixelItDraws)
{
    QImage dot(8, 8, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::white);
    const QRect canvas(0, 0, 40, 40);
    for (const qreal side : {0.8, 1.5, 4.0, 7.2}) {
        for (const QPointF centre :
             {QPointF(20, 20), QPointF(20.5, 19.5), QPointF(20.49, 20.51), QPointF(19.1, 20.9), QPointF(20.7, 20.3)}) {
            SCOPED_TRACE(testing::Message() << centre.x() << "," << centre.y() << " side " << side);
            const QRect area = AmbientMotes::moteArea(centre, side);
            QRectF box(0, 0, side, side);
            box.moveCenter(centre);
            QImage byHand(canvas.size(), QImage::Format_RGB32);
            byHand.fill(Qt::black);
            AmbientRaster::drawScaled(dot, box, 1, canvas, byHand);
            QImage painted(canvas.size(), QImage::Format_RGB32);
            painted.fill(Qt::black);
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(box, dot);
            painter.end();
            for (const QImage* image : {&byHand, &painted}) {
                for (int y = 0; y < canvas.height(); ++y) {
                    for (int x = 0; x < canvas.width(); ++x) {
                        if (image->pixel(x, y) != qRgb(0, 0, 0)) {
                            EXPECT_TRUE(area.contains(x, y)) << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace qf
