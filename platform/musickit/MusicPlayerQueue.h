#pragma once

#include "platform/musickit/MusicItem.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace qf {

class ApplicationMusicPlayer;

// The application music player's queue: its entries in play order and the current one.
// changed() follows every change of the entries or of the current entry.
class MusicPlayerQueue : public QObject {
    Q_OBJECT
public:
    struct Entry {
        explicit Entry(MusicTrack item);

        // Unique among all entries made in this process.
        QString id;
        MusicTrack item;
        QString title;

        bool operator==(const Entry&) const = default;
    };

    const std::vector<Entry>& entries() const { return entries_; }
    // None before a queue is prepared and after the queue ran out.
    std::optional<Entry> currentEntry() const;

    // Replaces the entries at indices [first, last) with `replacement`. Throws std::out_of_range
    // for a range outside the entries. When the current entry is replaced, the entry that now
    // stands at its place becomes current; when there is none, the queue has run out.
    void replaceSubrange(qsizetype first, qsizetype last, std::vector<Entry> replacement);
    // Adds entries for the items after the last entry.
    QCoro::Task<void> insertAtTail(std::vector<MusicTrack> items);

signals:
    void changed();

private:
    friend class ApplicationMusicPlayer;

    explicit MusicPlayerQueue(ApplicationMusicPlayer& player);

    ApplicationMusicPlayer& player_;
    std::vector<Entry> entries_;
    std::optional<std::size_t> current_;
};

} // namespace qf
