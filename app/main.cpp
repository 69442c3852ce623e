#include "app/AppDelegate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tolvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillfern"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    qf::AppDelegate delegate(QCoreApplication::arguments());
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
