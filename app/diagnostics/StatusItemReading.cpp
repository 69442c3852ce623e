/*
 * Turns a status-item hook into a plain snapshot and judges it: read calls rebuild first and then
 * each callback the hook has, and the judging methods only compare the stored titles and
 * description.
 */
#include "app/diagnostics/StatusItemReading.h"

#include "app/diagnostics/StatusItemHook.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace qf {

StatusItemReading StatusItemReading::read(const StatusItemHook& hook)
{
    // Rebuilt before reading so the titles follow the current state, not the state when the menu
    // was last opened.
    if (hook.rebuild) {
        hook.rebuild();
    }
    StatusItemReading reading;
    // An empty std::function short-circuits to false, so a hook without that callback reads as no
    // tray, hidden or imageless.
    reading.trayHost = hook.trayHost && hook.trayHost();
    reading.shown = hook.shown && hook.shown();
    reading.hasImage = hook.image && !hook.image().isNull();
    if (hook.menu) {
        reading.titles = titlesOf(*hook.menu);
    }
    if (hook.description) {
        reading.description = hook.description();
    }
    return reading;
}

QStringList StatusItemReading::titlesOf(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        // Separators keep their place as empty strings, so an index into titles is the same as the
        // index into the menu's actions.
        titles.push_back(action->isSeparator()
                             ? QString()
                             : QString(action->text()).replace(QLatin1String("&&"), QLatin1String("&")));
    }
    return titles;
}

bool StatusItemReading::exists() const
{
    return trayHost && shown && hasImage;
}

bool StatusItemReading::namesSong(const Track& song) const
{
    // For a song titled Sky by Artist the first title must be exactly "Sky — Artist"; an empty
    // menu never names a song.
    return !titles.isEmpty() && titles.first() == QString::fromUtf8(song.title()) + QStringLiteral(" \u2014 ") +
                                                      QString::fromUtf8(song.artist());
}

bool StatusItemReading::offers(const QString& title) const
{
    return titles.contains(title);
}

bool StatusItemReading::offersPlayingItems() const
{
    const QStringList expected{QStringLiteral("Pause"),          QStringLiteral("Next"),
                               QStringLiteral("Previous"),       QStringLiteral("Mini Player"),
                               QStringLiteral("Show Quillfern"), QStringLiteral("Quit Quillfern")};
    return std::all_of(expected.begin(), expected.end(), [this](const QString& title) { return offers(title); });
}

bool StatusItemReading::describes(const Track& song) const
{
    return description.contains(QString::fromUtf8(song.title()));
}

} // namespace qf
