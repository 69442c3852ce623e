#pragma once

#include "core/Track.h"

#include <QString>
#include <QStringList>

class QMenu;

namespace qf {

struct StatusItemHook;

// What the status item shows at one moment, as the menu-bar self-test reads it, and that test's
// judgements of it.
struct StatusItemReading {
    // Whether the desktop has a system tray, and the item is shown in it.
    bool trayHost = false;
    bool shown = false;
    bool hasImage = false;
    // The menu's items as the user reads them; separators read as empty titles.
    QStringList titles;
    // What the item's button tells assistive technology.
    QString description;

    // Rebuilds the menu, as opening it does, and reads the item; a part the hook lacks reads as
    // absent.
    static StatusItemReading read(const StatusItemHook& hook);
    // A doubled ampersand shows as one.
    static QStringList titlesOf(const QMenu& menu);

    // Shown in a tray with an image.
    bool exists() const;
    // The first line is "<title> — <artist>".
    bool namesSong(const Track& song) const;
    bool offers(const QString& title) const;
    // Pause, Next, Previous, Mini Player, Show Quillfern and Quit Quillfern are all there.
    bool offersPlayingItems() const;
    bool describes(const Track& song) const;
};

} // namespace qf
