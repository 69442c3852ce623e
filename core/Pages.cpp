/*
 * Wraps mmap, munmap and madvise to hand out fresh pages, map files read only and map ranges in
 * before use; madvise's result is ignored. Buffer owns one page-rounded anonymous mapping and a
 * count of how much of it is mapped in. Moves swap all three fields, so a moved-from buffer holds
 * the target's old mapping and unmaps it when destroyed.
 */
#include "core/Pages.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace qf {

void* Pages::map(std::size_t bytes)
{
    void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return mapped;
}

const void* Pages::mapFile(int fd, std::size_t bytes)
{
    void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}

void Pages::unmap(const void* data, std::size_t bytes) noexcept
{
    ::munmap(const_cast<void*>(data), bytes);
}

void Pages::populateForWrite(void* data, std::size_t bytes)
{
    if (bytes == 0) {
        return;
    }
    // madvise needs a page-aligned start, so the start is rounded down and the end up: 100 bytes
    // at 0x1ff0 cover 0x1000 to 0x3000.
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(std::uintptr_t{size} - 1);
    const auto end = roundUp(reinterpret_cast<std::uintptr_t>(data) + bytes);
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

void Pages::populateForRead(const void* data, std::size_t bytes)
{
    ::madvise(const_cast<void*>(data), bytes, MADV_POPULATE_READ);
}

void Pages::preferHuge(void* data, std::size_t bytes)
{
    ::madvise(data, bytes, MADV_HUGEPAGE);
}

Pages::Buffer::Buffer(std::size_t bytes)
    : data_(static_cast<std::uint8_t*>(Pages::map(roundUp(bytes)))), capacity_(roundUp(bytes))
{}

Pages::Buffer::~Buffer()
{
    if (data_ != nullptr) {
        unmap(data_, capacity_);
    }
}

std::size_t Pages::Buffer::populate(std::size_t end)
{
    constexpr std::size_t step = std::size_t{256} << 10;
    if (end > populated_ || populated_ == 0) {
        // This maps at least a quarter MiB past what is already mapped, capped at capacity. From
        // zero, populate(100) maps 262144 bytes, and the zero check makes even populate(0) map
        // that first step.
        const std::size_t to = std::min(capacity_, roundUp(std::max(end, populated_ + step)));
        ::madvise(data_ + populated_, to - populated_, MADV_POPULATE_WRITE);
        populated_ = to;
    }
    return populated_;
}

void Pages::Buffer::swap(Buffer& other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(populated_, other.populated_);
}

} // namespace qf
