#pragma once

#include <QAccessibleWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace qf {

// What assistive technology sees of a button that may be one choice of several (a sidebar item, a
// library tab): its role and, when it is a choice, whether it is the chosen one, never a check box
// to toggle; pressing it clicks it.
class ChoiceAccessible : public QAccessibleWidget {
public:
    // `chosen` tells whether the button is the chosen one, or nothing when it is no choice.
    ChoiceAccessible(QAbstractButton* button, QAccessible::Role role, std::function<std::optional<bool>()> chosen);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;

private:
    std::function<std::optional<bool>()> chosen_;
};

} // namespace qf
