#pragma once

#include "platform/audio/ManualAudioOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>
#include <vector>

namespace qf::testing {

// Renders 1024-frame buffers (running the main thread's events between them) until `done` holds;
// decoding runs ahead on its own thread, so this waits for it, up to `limit`. Each rendered buffer
// goes to `rendered`.
template <typename Done, typename Rendered>
bool renderUntil(ManualAudioOutput& output, Done done, std::chrono::milliseconds limit, Rendered rendered)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) {
            return false;
        }
        rendered(output.render(1024));
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

template <typename Done> bool renderUntil(ManualAudioOutput& output, Done done, std::chrono::milliseconds limit)
{
    return renderUntil(output, done, limit, [](const std::vector<std::vector<float>>&) {});
}

} // namespace qf::testing
