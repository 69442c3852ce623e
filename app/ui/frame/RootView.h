#pragma once

#include "app/ui/frame/SongListModel.h"

#include <QWidget>

class QLabel;
class QListView;

namespace qf {

class AppStore;

// The main window's content, built on the one store: the library's songs, a line saying what the
// application is doing, and double-click or Return to play from a song. Redraws on every change
// of the store, doing only what the change needs.
class RootView : public QWidget {
    Q_OBJECT

public:
    explicit RootView(AppStore& store, QWidget* parent = nullptr);

    AppStore& store;

    QString statusText() const;
    QListView& songList() { return *list_; }

private:
    void refresh();
    void play(const QModelIndex& index);

    SongListModel model_;
    QLabel* status_;
    QListView* list_;
};

} // namespace qf
