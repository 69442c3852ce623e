/*
 * Builds an in-memory classic skin for tests in which every region is a flat, distinct colour, so
 * a test can tell from a drawn pixel which sheet and which part of it landed there. Each sheet is
 * drawn as an image, encoded as PNG and packed into a zip under one folder with the usual sheet
 * names. Most entries are deflated and two are stored, and a region file is added only when one is
 * given.
 */
#pragma once

#include "core/tests/TestZip.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <string>

namespace qf::test {

// A classic skin whose pieces are told apart by colour: every sheet has its own colour, the
// pressed halves of the buttons another, every clock digit and every text cell one of its own.
struct GeneratedSkin {
    static QColor mainColor() { return QColor(10, 20, 30); }
    static QColor buttonColor() { return QColor(40, 40, 200); }
    static QColor buttonPressedColor() { return QColor(200, 40, 40); }
    static QColor thumbColor() { return QColor(250, 250, 0); }
    static QColor thumbPressedColor() { return QColor(0, 250, 250); }
    // Only red varies: digit 7 gives 170, so the ten digits are ten distinct colours.
    static QColor digitColor(int digit) { return QColor(100 + 10 * digit, 7, 9); }
    // Green follows the column and blue the row: row 2, column 30 gives (3, 240, 200), the largest
    // values this sheet reaches.
    static QColor cellColor(int row, int column) { return QColor(3, 60 + 6 * column, 100 + 50 * row); }
    static QColor titleActiveColor() { return QColor(90, 0, 90); }
    static QColor titleInactiveColor() { return QColor(45, 45, 45); }

    // Encodes into a memory buffer and copies the bytes out, so nothing touches the disk.
    static Bytes png(const QImage& image)
    {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return Bytes(data.begin(), data.end());
    }

    static QImage filled(int width, int height, const QColor& color)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }

    // The lower half of the first 114 columns, rows 18 to 35, and rows 16 to 31 of the last 22
    // columns take the pressed colour.
    static QImage cbuttons()
    {
        QImage image = filled(136, 36, buttonColor());
        for (int y = 18; y < 36; ++y) {
            for (int x = 0; x < 114; ++x) {
                image.setPixelColor(x, y, buttonPressedColor());
            }
        }
        for (int y = 16; y < 32; ++y) {
            for (int x = 114; x < 136; ++x) {
                image.setPixelColor(x, y, buttonPressedColor());
            }
        }
        return image;
    }

    // Grey track, then columns 248 to 276 in the thumb colour, one grey column, and 278 to 306 in
    // the pressed thumb colour.
    static QImage posbar()
    {
        QImage image = filled(307, 10, QColor(60, 60, 60));
        for (int y = 0; y < 10; ++y) {
            for (int x = 248; x < 277; ++x) {
                image.setPixelColor(x, y, thumbColor());
            }
            for (int x = 278; x < 307; ++x) {
                image.setPixelColor(x, y, thumbPressedColor());
            }
        }
        return image;
    }

    static QImage numbers()
    {
        QImage image(99, 13, QImage::Format_RGB32);
        for (int x = 0; x < 99; ++x) {
            for (int y = 0; y < 13; ++y) {
                // Cells are 9 pixels wide: x = 45 falls in cell 5; the eleventh cell, x 90 to 98,
                // gets digit 0's colour.
                image.setPixelColor(x, y, digitColor(x / 9 < 10 ? x / 9 : 0));
            }
        }
        return image;
    }

    // The active title row on top, the inactive one under it.
    static QImage titlebar()
    {
        QImage image = filled(344, 87, titleActiveColor());
        // Rows 15 to 28 hold the inactive colour; every other row is the active one.
        for (int y = 15; y < 29; ++y) {
            for (int x = 0; x < 344; ++x) {
                image.setPixelColor(x, y, titleInactiveColor());
            }
        }
        return image;
    }

    static QImage text()
    {
        QImage image(155, 18, QImage::Format_RGB32);
        for (int x = 0; x < 155; ++x) {
            for (int y = 0; y < 18; ++y) {
                // Cells are 5 by 6 pixels, giving 31 columns and 3 rows.
                image.setPixelColor(x, y, cellColor(y / 6, x / 5));
            }
        }
        return image;
    }

    // Every main-window sheet, with a region file when one is given.
    static TestZip zip(const std::string& region = {})
    {
        TestZip zip;
        zip.deflated("Generated/MAIN.BMP", png(filled(275, 116, mainColor())))
            .deflated("Generated/cbuttons.bmp", png(cbuttons()))
            .deflated("Generated/titlebar.bmp", png(titlebar()))
            .deflated("Generated/shufrep.bmp", png(filled(92, 85, QColor(0, 90, 0))))
            .deflated("Generated/posbar.bmp", png(posbar()))
            .deflated("Generated/volume.bmp", png(filled(68, 433, QColor(70, 70, 0))))
            .deflated("Generated/balance.bmp", png(filled(47, 433, QColor(0, 70, 70))))
            .deflated("Generated/monoster.bmp", png(filled(58, 24, QColor(120, 0, 0))))
            .deflated("Generated/playpaus.bmp", png(filled(42, 9, QColor(0, 0, 120))))
            .stored("Generated/numbers.bmp", png(numbers()))
            .stored("Generated/TEXT.BMP", png(text()));
        // An empty string means no region file at all.
        if (!region.empty()) {
            zip.deflated("Generated/region.txt", bytesOf(region));
        }
        return zip;
    }

    static Bytes archive(const std::string& region = {}) { return zip(region).bytes(); }
};

} // namespace qf::test
