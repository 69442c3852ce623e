/*
 * Presents a button as a choice that is selected or not, never as a check box: state() clears the
 * checked flags and asks the callback for the selection, and the press action clicks the button.
 */
#include "app/ui/frame/ChoiceAccessible.h"

#include <QAbstractButton>

namespace qf {

ChoiceAccessible::ChoiceAccessible(QAbstractButton* button, QAccessible::Role role,
                                   std::function<std::optional<bool>()> chosen)
    : QAccessibleWidget(button, role), chosen_(std::move(chosen))
{}

QAccessible::State ChoiceAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // Cleared even for a checkable button, so it is never announced as a toggle.
    state.checkable = false;
    state.checked = false;
    const std::optional<bool> chosen = chosen_();
    state.selectable = chosen.has_value();
    state.selected = chosen.value_or(false);
    return state;
}

QStringList ChoiceAccessible::actionNames() const
{
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void ChoiceAccessible::doAction(const QString& action)
{
    if (action == pressAction())
        static_cast<QAbstractButton*>(widget())->click();
    else
        QAccessibleWidget::doAction(action);
}

} // namespace qf
