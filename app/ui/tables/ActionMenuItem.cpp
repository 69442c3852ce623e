/*
 * Triggering the action calls the public `run` closure as it stands at that moment; an empty one
 * does nothing.
 */
#include "app/ui/tables/ActionMenuItem.h"

namespace qf {

ActionMenuItem::ActionMenuItem(const QString& title, std::function<void()> run, QObject* parent)
    : QAction(title, parent), run(std::move(run))
{
    connect(this, &QAction::triggered, this, [this] {
        if (this->run) {
            this->run();
        }
    });
}

} // namespace qf
