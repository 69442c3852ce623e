#include "app/ui/frame/PaintCache.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

QImage picture(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A label over a moving background repaints from its picture, which must be what it would paint
// itself, and must be painted anew once its text changes.
TEST(PaintCache, RepaintsFromThePictureUntilTheTextChanges)
{
    QLabel cached(QStringLiteral("Quillfern"));
    QLabel plain(QStringLiteral("Quillfern"));
    for (QLabel* label : {&cached, &plain})
        label->resize(160, 40);
    PaintCache::install(cached);
    const auto* cache = cached.findChild<PaintCache*>();
    ASSERT_NE(cache, nullptr);
    cached.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cached, 60000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return cache->paintings() == 1; }, 60000));
    for (int pass = 0; pass < 3; ++pass)
        cached.repaint();
    EXPECT_EQ(cache->paintings(), 1);
    cached.setText(QStringLiteral("Connect"));
    plain.setText(QStringLiteral("Connect"));
    cached.repaint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cache->paintings() == 2; }, 60000));
    EXPECT_EQ(picture(cached), picture(plain));
}

} // namespace
} // namespace qf
