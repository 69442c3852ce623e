// One frame of the ambient background at the main window's size, with its layers already built,
// and the first frame that builds them.
#include "app/ui/frame/AmbientField.h"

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

} // namespace
} // namespace qf
