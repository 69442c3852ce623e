#pragma once

#include <QAction>

#include <functional>

namespace qf {

// A menu item that runs its own closure, with the values it needs captured when the menu was built.
class ActionMenuItem : public QAction {
    Q_OBJECT

public:
    ActionMenuItem(const QString& title, std::function<void()> run, QObject* parent);

    std::function<void()> run;
};

} // namespace qf
