#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace qf {

// A fixed ring of decoded blocks between one producer (the decoder) and one consumer (the audio
// thread); neither side locks or allocates. Each block carries the token of the segment it
// belongs to, so the consumer can drop blocks of a segment that was replaced.
class BlockQueue {
public:
    static constexpr int blockFrames = 1024;
    static constexpr std::size_t capacity = 64;

    struct Block {
        std::uint64_t token = 0;
        int frames = 0;
        bool end = false; // the segment has no more frames after this block
        float samples[2][blockFrames];
    };

    BlockQueue() : blocks_(std::make_unique<Block[]>(capacity)) {}

    // Producer: the free block to fill, or null when the queue is full.
    Block* writable()
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity) {
            return nullptr;
        }
        return &blocks_[tail % capacity];
    }
    void commit() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Consumer: the oldest block, or null when the queue is empty.
    Block* readable() noexcept
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return nullptr;
        }
        return &blocks_[head % capacity];
    }
    void pop() noexcept { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

private:
    std::unique_ptr<Block[]> blocks_;
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

} // namespace qf
