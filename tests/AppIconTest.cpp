#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace {

// The sizes a tray, a title bar and a task bar show must be legible: a bright frond on a dark
// ground, not a dark square with a faint mark.
TEST(AppIcon, TheSmallSizesShowABrightFrondOnADarkGround)
{
    for (const int size : {16, 24, 32}) {
        const QImage icon(QStringLiteral(QF_ICONS_FOLDER "/%1.png").arg(size));
        ASSERT_EQ(icon.size(), QSize(size, size)) << size;
        int opaque = 0;
        int bright = 0;
        int dark = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor pixel = icon.pixelColor(x, y);
                if (pixel.alpha() < 200) {
                    continue;
                }
                ++opaque;
                const double luminance = 0.2126 * pixel.redF() + 0.7152 * pixel.greenF() + 0.0722 * pixel.blueF();
                bright += luminance > 0.5 ? 1 : 0;
                dark += luminance < 0.3 ? 1 : 0;
            }
        }
        EXPECT_GE(opaque, size * size * 3 / 4) << size;
        EXPECT_GE(bright * 100, opaque * 12) << size << ": " << bright << " of " << opaque;
        EXPECT_GE(dark * 100, opaque * 50) << size << ": " << dark << " of " << opaque;
    }
}

} // namespace
