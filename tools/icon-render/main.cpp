// quillfern-icon-render SVG SIZE OUT.png [SIZE OUT.png]...: draws the SVG into square PNGs.

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    // After the SVG the arguments come in SIZE and OUT pairs, so argc must be even and at least 4;
    // for example, "prog in.svg 16 a.png" gives argc 4.
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s SVG SIZE OUT.png [SIZE OUT.png]...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        // Exit status 1 marks a file that cannot be read or written, and 2 marks a bad command
        // line.
        std::fprintf(stderr, "%s: not a readable SVG file\n", argv[1]);
        return 1;
    }
    // index + 1 < argc keeps each size paired with its output path.
    for (int index = 2; index + 1 < argc; index += 2) {
        bool isNumber = false;
        const int side = QString::fromLatin1(argv[index]).toInt(&isNumber);
        // Sizes must be whole pixel counts from 1 to 4096; toInt reports anything that is not a
        // number.
        if (!isNumber || side <= 0 || side > 4096) {
            std::fprintf(stderr, "%s: not a size in pixels\n", argv[index]);
            return 2;
        }
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // Starts fully transparent so that areas the SVG leaves unpainted stay clear in the PNG.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        // Painting is ended before the image is saved.
        painter.end();
        if (!image.save(QString::fromLocal8Bit(argv[index + 1]), "PNG")) {
            std::fprintf(stderr, "%s: cannot be written\n", argv[index + 1]);
            return 1;
        }
    }
    return 0;
}
