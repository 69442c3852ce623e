#pragma once

#include "core/RepeatMode.h"

#include <QWidget>

#include <optional>

namespace qf {

class IconButton;
class MonoLabel;
class QueueTable;
class UiStore;

// The now-playing page's right column: the queue's count with the shuffle and repeat buttons,
// then the queue table.
class QueueView : public QWidget {
    Q_OBJECT

public:
    explicit QueueView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

    MonoLabel& countLabel() const { return *count_; }
    IconButton& shuffleButton() const { return *shuffle_; }
    IconButton& repeatButton() const { return *repeat_; }
    QueueTable& table() const { return *table_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        std::size_t count;
        bool shuffle;
        RepeatMode repeat;
        bool operator==(const Line&) const = default;
    };

    UiStore& store_;
    MonoLabel* count_;
    IconButton* shuffle_;
    IconButton* repeat_;
    QueueTable* table_;
    std::optional<Line> shown_;
};

} // namespace qf
