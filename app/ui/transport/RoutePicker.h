#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace qf {

// The audio-output button: its menu lists "System default" and the sound system's output
// devices, rebuilt each time it opens; choosing one moves the program's own sound there.
class RoutePicker : public QAbstractButton {
    Q_OBJECT

public:
    // Where the list comes from and where a choice goes; the audio layer's own when absent.
    struct Outputs {
        std::function<std::vector<std::string>()> available;
        std::function<std::string()> chosen;
        std::function<void(const std::string&)> choose;
    };

    explicit RoutePicker(QWidget* parent = nullptr, Outputs outputs = {});

    QMenu& menu() const { return *menu_; }
    // Fills the menu afresh; done whenever it opens.
    void rebuildMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    Outputs outputs_;
    QMenu* menu_;
};

} // namespace qf
