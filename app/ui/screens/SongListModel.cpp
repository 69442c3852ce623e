/*
 * Shows a shared library's songs as a flat list model whose only data is the display text of each
 * row.
 */
#include "app/ui/screens/SongListModel.h"

namespace qf {

void SongListModel::show(const Shared<Library>& library)
{
    // Compares the addresses of the libraries, not their contents: the same shared library is
    // skipped, while an equal library at another address still resets the model.
    if (&*library == &*library_) {
        return;
    }
    beginResetModel();
    library_ = library;
    endResetModel();
}

int SongListModel::rowCount(const QModelIndex& parent) const
{
    // Any valid parent has no children, which keeps the list one level deep.
    return parent.isValid() ? 0 : static_cast<int>(library_->songs.size());
}

QVariant SongListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Track& song = library_->songs[static_cast<std::size_t>(index.row())];
    return QString::fromStdString(song.title()) + QStringLiteral(" — ") + QString::fromStdString(song.artist());
}

} // namespace qf
