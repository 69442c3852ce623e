#pragma once

#include <atomic>
#include <cstddef>

namespace qf {

// Memory for the many small records one long list decodes into: they are laid out one after another
// in blocks of 2 MiB, each aligned to its size and backed by one huge page where the system offers
// them, instead of taking one heap allocation each. A fresh process pays for every page it touches
// first; a library read into a few huge pages touches a few dozen instead of thousands.
//
// A block goes back to the system once its last record is freed, on whichever thread that happens.
// An arena itself belongs to one thread: the thread that decodes installs it with Scope.
class RecordArena {
public:
    static constexpr std::size_t blockSize = std::size_t{2} << 20;

    RecordArena() = default;
    ~RecordArena();
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // `bytes` aligned to `alignment` (at most 64) in the current block or a new one. Throws
    // std::bad_alloc when the system gives no memory or the record does not fit in a block.
    void* allocate(std::size_t bytes, std::size_t alignment);
    // Frees one record `allocate` gave, from any arena, on any thread.
    static void release(void* record) noexcept;

    // The arena installed on the calling thread, or none.
    static RecordArena* current();

    // Installs an arena on the calling thread for its lifetime, when `enabled`. The records
    // allocated meanwhile outlive it.
    class Scope {
    public:
        explicit Scope(bool enabled);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RecordArena* arena_ = nullptr;
        RecordArena* previous_ = nullptr;
    };

    // A standard allocator over an arena, for std::allocate_shared. Freeing needs only the
    // record's address, so copies kept in control blocks may outlive the arena.
    template <class T> class Allocator {
    public:
        using value_type = T;

        explicit Allocator(RecordArena& arena) : arena_(&arena) {}
        template <class U> Allocator(const Allocator<U>& other) : arena_(other.arena_) {}

        T* allocate(std::size_t count) { return static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T))); }
        void deallocate(T* record, std::size_t) noexcept { RecordArena::release(record); }

        template <class U> bool operator==(const Allocator<U>& other) const { return arena_ == other.arena_; }

    private:
        template <class U> friend class Allocator;
        RecordArena* arena_;
    };

private:
    // At the start of every block: the records in it still alive, plus one while an arena fills it.
    struct Block {
        std::atomic<std::size_t> holds{1};
    };
    static constexpr std::size_t firstRecord = 64;

    static Block* blockOf(void* record);
    static void drop(Block* block) noexcept;

    Block* block_ = nullptr;
    std::size_t used_ = 0;
};

} // namespace qf
