#pragma once

#include "core/Library.h"
#include "core/Shared.h"

#include <QAbstractListModel>

namespace qf {

// The library's songs as a list, one "Title — Artist" row each. Holds the library it shows by
// reference count, so a new library is a reset and an unchanged one costs nothing.
class SongListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void show(const Shared<Library>& library);
    const Shared<Library>& library() const { return library_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Shared<Library> library_;
};

} // namespace qf
