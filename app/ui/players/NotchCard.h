#pragma once

#include <QAbstractButton>

namespace qf {

// The notch player's open card, holding its cover, title and buttons. The card itself is the way
// back to the main window: a button (a screen reader finds it by name and can press it) that a
// click away from the buttons on it presses. It draws nothing of its own and takes no focus, as the
// notch panel never becomes the active window.
class NotchCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr const char* showMainText = "Show the main window";

    explicit NotchCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qf
