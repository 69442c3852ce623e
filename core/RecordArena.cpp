/*
 * Carves records out of size-aligned blocks, so masking a record's address finds its block header.
 * A header counts its live records plus one while the arena fills it. allocate adds a hold, and
 * release and the destructor each drop one; the last drop unmaps the block. Scope installs an
 * arena in a thread-local slot and restores the previous one.
 */
#include "core/RecordArena.h"

#include "core/Pages.h"

#include <cstdint>
#include <new>

namespace qf {
namespace {

thread_local RecordArena* installed = nullptr;

// A block-sized region aligned to its size: twice the size is mapped and the ends are given back.
void* mapAlignedBlock()
{
    constexpr std::size_t size = RecordArena::blockSize;
    void* mapped = Pages::map(2 * size);
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to the next block boundary. A mapping at 0x7f0000123000 gives 0x7f0000200000, so
    // 0xDD000 bytes go back before it and 0x123000 bytes after it.
    const std::uintptr_t aligned = (start + size - 1) & ~(std::uintptr_t{size} - 1);
    if (aligned > start) {
        Pages::unmap(mapped, aligned - start);
    }
    const std::uintptr_t end = start + 2 * size;
    if (end > aligned + size) {
        Pages::unmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    }
    void* block = reinterpret_cast<void*>(aligned);
    // Only a hint: without transparent huge pages the block fills page by page as before.
    Pages::preferHuge(block, size);
    return block;
}

} // namespace

RecordArena::~RecordArena()
{
    if (block_ != nullptr) {
        drop(block_);
    }
}

void* RecordArena::allocate(std::size_t bytes, std::size_t alignment)
{
    // The 64-byte header sits before firstRecord, so a larger alignment, or a record longer than
    // the rest of a block, could never be placed.
    if (alignment > firstRecord || bytes > blockSize - firstRecord) {
        throw std::bad_alloc();
    }
    std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
    if (block_ == nullptr || at + bytes > blockSize) {
        Block* fresh = new (mapAlignedBlock()) Block;
        if (block_ != nullptr) {
            // Drops only the arena's own hold: the old block stays mapped until its last record is
            // released.
            drop(block_);
        }
        block_ = fresh;
        at = firstRecord;
    }
    used_ = at + bytes;
    block_->holds.fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<char*>(block_) + at;
}

void RecordArena::release(void* record) noexcept
{
    drop(blockOf(record));
}

RecordArena::Block* RecordArena::blockOf(void* record)
{
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(record) & ~(std::uintptr_t{blockSize} - 1));
}

void RecordArena::drop(Block* block) noexcept
{
    // fetch_sub returns the count before the decrement, so 1 means this call removed the last
    // hold; acq_rel makes other threads' earlier releases visible before the unmap.
    if (block->holds.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        Pages::unmap(block, blockSize);
    }
}

RecordArena* RecordArena::current()
{
    return installed;
}

RecordArena::Scope::Scope(bool enabled) : previous_(installed)
{
    if (enabled) {
        arena_ = new RecordArena;
        installed = arena_;
    }
}

RecordArena::Scope::~Scope()
{
    if (arena_ != nullptr) {
        // The previous arena is restored before deleting, and deleting gives up only the arena's
        // hold, so records already handed out stay valid.
        installed = previous_;
        delete arena_;
    }
}

} // namespace qf
