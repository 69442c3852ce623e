/*
 * Tests RecordArena, a block allocator that a Scope installs as the current arena, together with
 * its Allocator adaptor for std::allocate_shared. Records made under a scope stay readable after
 * the scope and its arena are gone, and they may be released from another thread. Scopes nest and
 * restore the outer arena on exit. A disabled scope leaves the current arena as it was.
 */
#include "core/RecordArena.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace qf {
namespace {

using Record = std::array<char, 200>;

std::shared_ptr<Record> filled(RecordArena& arena, char mark)
{
    Record record{};
    record.fill(mark);
    // allocate_shared obtains the record and its shared count from the arena's allocator, so each
    // record lives in one of the arena's blocks.
    return std::allocate_shared<Record>(RecordArena::Allocator<Record>(arena), record);
}

// Records spread over several blocks outlive the arena; freed on another thread in any order, each
// block stays while one of its records lives.
TEST(RecordArena, RecordsOutliveTheirArenaAndAreFreedOnAnyThread)
{
    std::vector<std::shared_ptr<Record>> records;
    {
        const RecordArena::Scope scope(true);
        RecordArena* arena = RecordArena::current();
        ASSERT_NE(arena, nullptr);
        for (int i = 0; i < 30000; ++i) {
            records.push_back(filled(*arena, static_cast<char>('a' + i % 26)));
        }
    }
    EXPECT_EQ(RecordArena::current(), nullptr);
    // 30000 records of 200 bytes, 6,000,000 bytes in all, must exceed two blocks, so the records
    // are bound to span several blocks.
    ASSERT_GT(30000 * sizeof(Record), 2 * RecordArena::blockSize) << "the records should fill several blocks";

    const std::shared_ptr<Record> first = records.front();
    const std::shared_ptr<Record> last = records.back();
    // Every other record is dropped first, so blocks lose records out of order. first and last are
    // still held, and their contents show that their blocks stayed alive.
    std::thread([gone = std::move(records)]() mutable {
        for (std::size_t i = 0; i < gone.size(); i += 2) {
            gone[i].reset();
        }
        gone.clear();
    }).join();
    EXPECT_EQ(first->front(), 'a');
    EXPECT_EQ(first->back(), 'a');
    EXPECT_EQ(last->front(), static_cast<char>('a' + 29999 % 26));
}

TEST(RecordArena, ScopesNestAndADisabledOneInstallsNothing)
{
    {
        const RecordArena::Scope outer(true);
        RecordArena* installed = RecordArena::current();
        {
            const RecordArena::Scope off(false);
            EXPECT_EQ(RecordArena::current(), installed);
            const RecordArena::Scope inner(true);
            EXPECT_NE(RecordArena::current(), installed);
        }
        EXPECT_EQ(RecordArena::current(), installed);
        // A request as large as a whole block cannot be served and throws std::bad_alloc.
        EXPECT_THROW(installed->allocate(RecordArena::blockSize, 8), std::bad_alloc);
    }
    EXPECT_EQ(RecordArena::current(), nullptr);
}

} // namespace
} // namespace qf
