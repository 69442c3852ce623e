/*
 * Queue edits are forwarded to the owning ApplicationMusicPlayer, while the queue itself builds
 * entries and reads back entries_ and current_.
 */
#include "platform/musickit/MusicPlayerQueue.h"

#include "platform/musickit/ApplicationMusicPlayer.h"

#include <atomic>

namespace qf {

namespace {

// Shared by all queues and atomic, so entries made on any thread get distinct numbers such as
// entry-1, entry-2.
std::atomic<std::uint64_t> nextEntryNumber{1};

} // namespace

MusicPlayerQueue::Entry::Entry(MusicTrack track)
    : id(QStringLiteral("entry-%1").arg(nextEntryNumber.fetch_add(1))), item(std::move(track)),
      title(std::visit([](const auto& value) { return value.title; }, item))
{}

MusicPlayerQueue::MusicPlayerQueue(ApplicationMusicPlayer& player) : player_(player) {}

std::optional<MusicPlayerQueue::Entry> MusicPlayerQueue::currentEntry() const
{
    if (!current_) {
        return std::nullopt;
    }
    return entries_[*current_];
}

void MusicPlayerQueue::replaceSubrange(qsizetype first, qsizetype last, std::vector<Entry> replacement)
{
    player_.replaceEntries(first, last, std::move(replacement));
}

QCoro::Task<void> MusicPlayerQueue::insertAtTail(std::vector<MusicTrack> items)
{
    player_.appendEntries(std::move(items));
    co_return;
}

} // namespace qf
