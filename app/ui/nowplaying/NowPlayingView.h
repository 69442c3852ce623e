#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace qf {

class ScreenTitle;
class UiStore;

// The now-playing page: the current track's title and artist.
class NowPlayingView : public QWidget {
    Q_OBJECT

public:
    explicit NowPlayingView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

private:
    UiStore& store_;
    ScreenTitle* title_;
    std::optional<std::pair<std::string, std::string>> shown_;
    bool refreshed_ = false;
};

} // namespace qf
