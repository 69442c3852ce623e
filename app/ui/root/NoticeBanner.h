#pragma once

#include <QLabel>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qf {

class UiStore;

// The one notice of the state, floating at the top centre of its parent: click to dismiss, gone
// by itself 6 s after its text was first shown. Absent while there is no notice.
class NoticeBanner : public QLabel {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds lifetime{6000};
    static constexpr int topOffset = 34;

    // Runs `then` once after `delay`, unless the banner is gone by then.
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> then)>;

    // `schedule` defaults to a single-shot timer; tests pass their own clock.
    explicit NoticeBanner(UiStore& store, QWidget* parent = nullptr, Schedule schedule = {});

    void refresh();
    // Sizes the banner to its text and centres it at the top of the parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    UiStore& store_;
    Schedule schedule_;
    std::optional<std::string> shown_;
    // Bumped whenever the shown text changes or goes, so an older timer sends nothing.
    std::uint64_t generation_ = 0;
};

} // namespace qf
