#pragma once

#include "app/ui/screens/AccountMessage.h"
#include "core/AppState.h"
#include "core/Home.h"

#include <QScrollArea>

#include <optional>

class QLabel;

namespace qf {

class AccountNotice;
class MonoLabel;
class ScreenTitle;
class TileRow;
class UiStore;

// The Home page, "Tonight": the size of the library, a message in place when the library or Home
// could not be loaded or Apple Music is not connected, then the shelves of recently played
// collections and recommendations, or a caption while there are none.
class HomeView : public QScrollArea {
    Q_OBJECT

public:
    explicit HomeView(UiStore& store, QWidget* parent = nullptr);

    // The second line of the title: the library's song count with the locale's grouping.
    static QString songsLine(std::size_t songs);
    // The same for the state: the count once the library has loaded, else whether it is loading.
    static QString songsLine(const AppState& state);
    // The caption shown while both shelves are empty: Loading only while Home's load runs.
    static QString emptyCaption(bool loading);

    void refresh();

    const ScreenTitle& title() const { return *title_; }
    const MonoLabel& caption() const { return *caption_; }
    AccountNotice& accountNotice() { return *accountNotice_; }
    const TileRow& recentlyPlayed() const { return *recentlyPlayed_; }
    const TileRow& recommendations() const { return *recommendations_; }

private:
    TileRow* addShelf(const QString& caption, QWidget*& shelf);

    UiStore& store_;
    QWidget* page_;
    ScreenTitle* title_;
    MonoLabel* caption_;
    AccountNotice* accountNotice_;
    QWidget* recentlyPlayedShelf_ = nullptr;
    TileRow* recentlyPlayed_;
    QWidget* recommendationsShelf_ = nullptr;
    TileRow* recommendations_;
    std::optional<QString> shownSongs_;
};

} // namespace qf
