#pragma once

#include <QWidget>

namespace qf {

class UiStore;

// The bar across the bottom of the main window, 56 high on the canvas.
class TransportBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 56;

    explicit TransportBar(UiStore& store, QWidget* parent = nullptr);

    // Brings the bar up to date with the store's state.
    void refresh();

private:
    UiStore& store_;
};

} // namespace qf
