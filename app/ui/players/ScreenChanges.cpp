/*
 * Watches every screen present at construction and each one added later, and forwards their
 * geometry and available-area changes, along with additions, removals and primary changes, as one
 * changed signal.
 */
#include "app/ui/players/ScreenChanges.h"

#include <QGuiApplication>
#include <QScreen>

namespace qf {

ScreenChanges::ScreenChanges(QObject* parent) : QObject(parent)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen is watched before changed is emitted, so its later changes are reported
        // too.
        watch(screen);
        emit changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenChanges::changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenChanges::changed);
}

void ScreenChanges::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenChanges::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChanges::changed);
}

} // namespace qf
