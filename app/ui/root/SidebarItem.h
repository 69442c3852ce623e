#pragma once

#include <QAbstractButton>

#include <optional>

namespace qf {

// One row of the sidebar: its title in 13, the text colour with a raised background and an accent
// bar at the leading edge while active, muted otherwise. Its accessible label ends in the keys that
// reach it ("Home, Ctrl+1"); the keys themselves belong to the main menu.
class SidebarItem : public QAbstractButton {
    Q_OBJECT

public:
    SidebarItem(const QString& title, const std::optional<QString>& shortcutHint, QWidget* parent = nullptr);

    // Shown as checked, so assistive technology reads it as the selected item.
    void setActive(bool active);
    bool isActive() const { return isChecked(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The state alone decides what is active; a click only asks to go there.
    void nextCheckState() override {}
};

} // namespace qf
