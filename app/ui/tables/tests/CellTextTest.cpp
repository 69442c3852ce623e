/*
 * Checks CellText against plain QPainter drawing. For each case both draw onto identical canvases,
 * and the images must match pixel for pixel. The second test checks that shows answers true only
 * for the text, font and width the CellText was built with.
 */
#include "app/ui/tables/CellText.h"
#include "app/ui/frame/Theme.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qf {
namespace {

// One drawing case: the text, its font's pixel size, the box it is drawn in and its horizontal
// alignment; the name labels a mismatch.
struct Case {
    const char* name;
    QString text;
    int pixelSize;
    QRect box;
    Qt::Alignment horizontal;
};

QImage canvas()
{
    // Both drawings start from the same fixed canvas filled with the theme's background, so any
    // pixel difference comes from the text.
    QImage image(220, 40, QImage::Format_RGB32);
    image.fill(Theme::canvas());
    return image;
}

// What drawText makes of the text, elided as the table cut it before it kept its layouts.
QImage drawnByPainter(const Case& sample)
{
    QImage image = canvas();
    QPainter painter(&image);
    const QFont font = Theme::Fonts::system(sample.pixelSize);
    painter.setFont(font);
    painter.setPen(Theme::text());
    // TextSingleLine makes drawText treat line breaks as spaces on one line, which the line-breaks
    // case compares against.
    painter.drawText(sample.box, sample.horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(sample.text, Qt::ElideRight, sample.box.width()));
    return image;
}

QImage drawnByCellText(const Case& sample)
{
    QImage image = canvas();
    QPainter painter(&image);
    painter.setPen(Theme::text());
    const CellText text(sample.text, Theme::Fonts::system(sample.pixelSize), sample.box.width(), &image);
    text.draw(painter, sample.box, sample.horizontal);
    return image;
}

TEST(CellText, DrawsExactlyWhatDrawTextDrawsOfTheElidedText)
{
    const QString longTitle = QStringLiteral("A title far too long to fit into the narrow column it is shown in");
    // The cases cover elision at both alignments, a box narrower than the ellipsis, right-to-left
    // text, and glyphs taller than their box.
    const std::vector<Case> cases{
        {"short, left", QStringLiteral("Synthetic song 42"), 13, QRect(8, 11, 180, 17), Qt::AlignLeft},
        {"elided, left", longTitle, 13, QRect(8, 11, 150, 17), Qt::AlignLeft},
        {"time, right", QStringLiteral("3:07"), 11, QRect(150, 11, 52, 17), Qt::AlignRight},
        {"elided, right", longTitle, 11, QRect(20, 11, 120, 17), Qt::AlignRight},
        {"line breaks", QStringLiteral("First line\nsecond\rthird"), 13, QRect(8, 11, 200, 17), Qt::AlignLeft},
        {"right to left", QStringLiteral("שיר ערש"), 13, QRect(8, 11, 150, 17), Qt::AlignLeft},
        {"narrower than the ellipsis", longTitle, 13, QRect(8, 11, 4, 17), Qt::AlignLeft},
        {"taller than its box", QStringLiteral("Glyphs cut at the box"), 24, QRect(8, 14, 200, 12), Qt::AlignLeft},
    };
    for (const Case& sample : cases) {
        EXPECT_EQ(drawnByCellText(sample), drawnByPainter(sample)) << sample.name;
    }
}

TEST(CellText, ShowsOnlyTheSameTextInTheSameFontCutToTheSameWidth)
{
    QImage image = canvas();
    const QFont font = Theme::Fonts::system(13);
    const CellText text(QStringLiteral("Song"), font, 120, &image);
    // Changing only the text, only the width or only the font size must each make shows false.
    EXPECT_TRUE(text.shows(QStringLiteral("Song"), font, 120));
    EXPECT_FALSE(text.shows(QStringLiteral("Song 2"), font, 120));
    EXPECT_FALSE(text.shows(QStringLiteral("Song"), font, 119));
    EXPECT_FALSE(text.shows(QStringLiteral("Song"), Theme::Fonts::system(11), 120));
}

} // namespace
} // namespace qf
