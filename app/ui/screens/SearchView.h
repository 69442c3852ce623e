#pragma once

#include <QWidget>

namespace qf {

class UiStore;

// The search page.
class SearchView : public QWidget {
    Q_OBJECT

public:
    explicit SearchView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

private:
    UiStore& store_;
};

} // namespace qf
