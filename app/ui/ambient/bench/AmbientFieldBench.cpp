// One frame of the ambient background at the main window's size, with its layers already built,
// and the first frame that builds them.
#include "app/ui/ambient/AmbientField.h"
#include "app/ui/ambient/AmbientRaster.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace qf {
namespace {

void frame(benchmark::State& state)
{
    AmbientField field;
    field.resize(1180, 760);
    QPixmap target(field.size());
    field.render(&target);
    for (auto _ : state)
        field.render(&target);
}
BENCHMARK(frame)->Unit(benchmark::kMillisecond);

void firstFrame(benchmark::State& state)
{
    QPixmap target(1180, 760);
    for (auto _ : state) {
        AmbientField field;
        field.resize(target.size());
        field.render(&target);
    }
}
BENCHMARK(firstFrame)->Unit(benchmark::kMillisecond);

// The full-size passes of a visible step at 1920 × 1200 as the field makes them: scaling the small
// field across, then down with the grain over it in 32-row bands.
void scaleUpUnderGrain(benchmark::State& state)
{
    QImage small(240, 150, QImage::Format_RGB32);
    small.fill(QColor(28, 43, 110));
    QImage tile(128, 128, QImage::Format_ARGB32_Premultiplied);
    tile.fill(qRgba(6, 6, 6, 13));
    QImage across(1920, small.height(), QImage::Format_RGB32);
    QImage faded(across.size(), QImage::Format_RGB32);
    QImage band(across.width(), 32, QImage::Format_RGB32);
    for (auto _ : state) {
        AmbientRaster::scaleAcross(small, 8, across);
        AmbientRaster::fade(across, 255 - 13, faded);
        for (int top = 0; top < 1200; top += band.height())
            AmbientRaster::scaleDownUnder(faded, tile, 8, QRect(0, top, band.width(), band.height()), band);
    }
}
BENCHMARK(scaleUpUnderGrain)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qf
