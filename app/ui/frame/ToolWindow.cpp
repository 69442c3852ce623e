/*
 * Gives each qf::ToolWindow an accessible interface with the Window role through a factory
 * installed once per process; the factory returns null for any other class name or for objects
 * that are not widgets.
 */
#include "app/ui/frame/ToolWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace qf {

namespace {

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::ToolWindow") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

ToolWindow::ToolWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags)
{
    // The function-local static runs this lambda on the first construction only, so later tool
    // windows do not install the factory again.
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)registered;
}

} // namespace qf
