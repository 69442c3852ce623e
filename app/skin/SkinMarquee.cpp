/*
 * Builds the uppercased "artist - title (time)" marquee text, splits it into grapheme clusters and
 * places 5-pixel glyphs for a scroll offset. A text that fits is placed once from x = 0. A longer
 * one gets a separator run appended and is placed twice from a start wrapped into one loop width.
 * advanced moves the offset by one step and wraps it to zero instead of overflowing.
 */
#include "app/skin/SkinMarquee.h"

#include "app/ui/frame/TimeText.h"
#include "core/Track.h"

#include <QTextBoundaryFinder>

#include <limits>

namespace qf {

QString SkinMarquee::text(const Track& track)
{
    return (QString::fromUtf8(track.artist()) + QStringLiteral(" - ") + QString::fromUtf8(track.title()) +
            QStringLiteral(" (") + timecode(track.duration()) + QStringLiteral(")"))
        .toUpper();
}

std::vector<std::u32string> SkinMarquee::characters(const QString& text)
{
    std::vector<std::u32string> result;
    // Each slice between consecutive grapheme boundaries becomes one character, so a base letter
    // and its combining marks stay together; an empty text gives no characters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.push_back(text.mid(start, end - start).toStdU32String());
        start = end;
    }
    return result;
}

std::vector<SkinMarquee::Glyph> SkinMarquee::layout(const std::vector<std::u32string>& characters, std::int64_t offset,
                                                    int width)
{
    std::vector<Glyph> glyphs;
    const auto place = [&](const std::vector<std::u32string>& run, std::int64_t start) {
        std::int64_t x = start;
        for (const auto& character : run) {
            // A glyph is kept when any of its 5 columns falls inside the marquee, meaning x from
            // -4 up to width - 1.
            if (x >= -(characterWidth - 1) && x < width) {
                glyphs.push_back({Sprite::glyph(character), static_cast<int>(x)});
            }
            x += characterWidth;
        }
        return x;
    };
    const auto count = static_cast<std::int64_t>(characters.size());
    // For example, 10 characters take 50 px, so in a width of 50 they stand still.
    if (count * characterWidth <= width) {
        place(characters, 0);
        return glyphs;
    }
    std::vector<std::u32string> loop = characters;
    for (const char32_t c : std::u32string_view(U"  ***  ")) {
        loop.emplace_back(1, c);
    }
    const auto loopWidth = static_cast<std::int64_t>(loop.size()) * characterWidth;
    // A negative offset counts as 0. With 20 characters plus the 7 separator characters the loop
    // is 27 × 5 = 135 px, so offset 140 starts it at -5.
    const std::int64_t start = -((offset < 0 ? 0 : offset) % loopWidth);
    // The second copy starts where the first ends. Since start is above -loopWidth, the copies
    // reach past loopWidth, which is wider than the marquee.
    place(loop, place(loop, start));
    return glyphs;
}

std::int64_t SkinMarquee::advanced(std::int64_t offset)
{
    // The offset is compared against max - step before adding, so the signed sum never overflows.
    return offset > std::numeric_limits<std::int64_t>::max() - step ? 0 : offset + step;
}

} // namespace qf
