#pragma once

#include <QWidget>

namespace qf {

class ScreenTitle;
class UiStore;

// The Home page: "Tonight" and the size of the library.
class HomeView : public QWidget {
    Q_OBJECT

public:
    explicit HomeView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

private:
    UiStore& store_;
    ScreenTitle* title_;
    std::size_t shownSongs_ = 0;
};

} // namespace qf
