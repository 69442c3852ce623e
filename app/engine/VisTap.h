#pragma once

#include "app/engine/MilkdropRing.h"
#include "platform/audio/AudioBuffer.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qf {

// Where local playback meets the visualizers: every output buffer is pushed here on the audio
// thread. The tap keeps the newest samples as one mono window for the spectrum and oscilloscope
// views, and while MilkDrop runs it also writes the raw stereo frames into the MilkDrop ring.
//
// The audio thread never waits: the window is a circular buffer guarded by a sequence counter
// (readers retry when a push overlapped their copy), and the ring slot is a pointer that the
// setter replaces and then waits out a push in progress before letting the old ring go.
class VisTap {
public:
    static constexpr std::size_t windowLength = 22050;

    static VisTap& shared();

    // Audio thread.
    void push(const AudioBuffer& buffer) noexcept;

    // Exactly `count` mono samples ending `lag` samples before the newest, zeros in front where
    // the window reaches back beyond what is stored.
    std::vector<float> window(std::size_t count, std::size_t lag) const;
    double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
    // Empties the window; the sample rate stays.
    void clear();

    std::shared_ptr<MilkdropRing> ring() const;
    void setRing(std::shared_ptr<MilkdropRing> ring);

private:
    std::array<std::atomic<float>, windowLength> samples_{};
    std::atomic<std::uint64_t> written_{0};   // samples ever pushed
    std::atomic<std::uint64_t> clearedAt_{0}; // value of written_ at the last clear
    std::atomic<std::uint64_t> sequence_{0};  // odd while a push writes samples_
    std::atomic<double> sampleRate_{44100};

    mutable std::mutex ringMutex_; // never taken on the audio thread
    std::shared_ptr<MilkdropRing> ring_;
    std::atomic<MilkdropRing*> ringSlot_{nullptr};
    std::atomic<bool> ringInUse_{false};
};

} // namespace qf
