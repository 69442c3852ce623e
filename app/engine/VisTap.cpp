/*
 * Implements the tap's two hand-offs from the audio thread. push() writes first the ring pointer
 * it finds and then the mono window, each without blocking. Readers copy the window and repeat the
 * copy whenever the sequence shows that a push ran meanwhile. clear() only moves a mark, so older
 * samples count as absent while still in memory.
 */
#include "app/engine/VisTap.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace qf {

VisTap& VisTap::shared()
{
    static VisTap* tap = new VisTap(); // lives for the whole process, also past static teardown
    return *tap;
}

void VisTap::push(const AudioBuffer& buffer) noexcept
{
    if (buffer.channels == nullptr || buffer.channelCount < 1) {
        return;
    }
    const float* left = buffer.channels[0];
    // For a mono buffer both sides read the same channel, so the mix below is that channel
    // unchanged.
    const float* right = buffer.channelCount >= 2 ? buffer.channels[1] : buffer.channels[0];
    // A negative frame count is treated as zero: nothing is written, though the sequence still
    // advances.
    const auto frames = static_cast<std::size_t>(std::max(buffer.frames, 0));

    // The flag is raised before the slot is read, both sequentially consistent. Either setRing
    // sees the flag and waits, or this push already reads the new pointer.
    ringInUse_.store(true, std::memory_order_seq_cst);
    if (MilkdropRing* ring = ringSlot_.load(std::memory_order_seq_cst)) {
        ring->push(left, right, static_cast<std::int64_t>(frames));
    }
    ringInUse_.store(false, std::memory_order_release);

    sampleRate_.store(buffer.sampleRate, std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t sequence = sequence_.load(std::memory_order_relaxed);
    // An odd sequence marks a write in progress; readers that see it yield and retry.
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    // Of a buffer longer than the window only its newest samples can stay.
    for (std::size_t i = frames > windowLength ? frames - windowLength : 0; i < frames; ++i) {
        samples_[(written + i) % windowLength].store((left[i] + right[i]) * 0.5F, std::memory_order_relaxed);
    }
    written_.store(written + frames, std::memory_order_relaxed);
    sequence_.store(sequence + 2, std::memory_order_release);
}

std::vector<float> VisTap::window(std::size_t count, std::size_t lag) const
{
    std::vector<float> result(count, 0.0F);
    while (true) {
        const std::uint64_t before = sequence_.load(std::memory_order_acquire);
        if ((before & 1) != 0) {
            std::this_thread::yield();
            continue;
        }
        const std::uint64_t written = written_.load(std::memory_order_relaxed);
        // Clamped, so that a clear racing a push can never make written − cleared underflow.
        const std::uint64_t cleared = std::min(clearedAt_.load(std::memory_order_relaxed), written);
        const auto stored = static_cast<std::int64_t>(std::min<std::uint64_t>(written - cleared, windowLength));
        // Example: with 1,000 stored, lag 0 and count 4,096, end is 1,000 and start is −3,096.
        // That gives 3,096 leading zeros, and stored samples 0..999 fill the rest.
        const std::int64_t end = std::max<std::int64_t>(0, stored - static_cast<std::int64_t>(lag));
        const std::int64_t start = end - static_cast<std::int64_t>(count);
        const std::int64_t zeros = std::max<std::int64_t>(0, -start);
        std::fill(result.begin(), result.begin() + zeros, 0.0F);
        const std::uint64_t oldest = written - static_cast<std::uint64_t>(stored);
        for (std::int64_t j = std::max<std::int64_t>(0, start); j < end; ++j) {
            result[static_cast<std::size_t>(zeros + j - std::max<std::int64_t>(0, start))] =
                samples_[(oldest + static_cast<std::uint64_t>(j)) % windowLength].load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        // An unchanged sequence means no push began during the copy; otherwise the whole copy is
        // redone.
        if (sequence_.load(std::memory_order_relaxed) == before) {
            return result;
        }
    }
}

void VisTap::clear()
{
    // Only a mark is moved; the samples stay in place but fall outside what window() counts as
    // stored.
    clearedAt_.store(written_.load(std::memory_order_acquire), std::memory_order_relaxed);
}

std::shared_ptr<MilkdropRing> VisTap::ring() const
{
    const std::lock_guard guard(ringMutex_);
    return ring_;
}

void VisTap::setRing(std::shared_ptr<MilkdropRing> ring)
{
    std::shared_ptr<MilkdropRing> previous;
    {
        const std::lock_guard guard(ringMutex_);
        previous = std::exchange(ring_, ring);
        ringSlot_.store(ring.get(), std::memory_order_seq_cst);
    }
    // A push that read the previous pointer is still writing: the ring lives until it is done.
    while (ringInUse_.load(std::memory_order_seq_cst)) {
        std::this_thread::yield();
    }
}

} // namespace qf
