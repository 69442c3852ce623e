#include "app/diagnostics/SelfTest.h"

#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/StatusItemHook.h"
#include "app/store/AppStore.h"

#include <QAction>

#include <algorithm>

namespace qf {
namespace {

// The menu's items as the user reads them (a doubled ampersand shows as one); separators read
// as empty titles.
QStringList titles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        titles.push_back(action->isSeparator()
                             ? QString()
                             : QString(action->text()).replace(QLatin1String("&&"), QLatin1String("&")));
    }
    return titles;
}

QAction* itemTitled(const QMenu& menu, const QString& title)
{
    const QStringList all = titles(menu);
    const qsizetype index = all.indexOf(title);
    return index < 0 ? nullptr : menu.actions().at(index);
}

QString listed(const QStringList& titles)
{
    QStringList quoted;
    for (const QString& title : titles) {
        quoted.push_back(QLatin1Char('"') + title + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

// Rebuilds the menu as opening it does; its titles, or none when the menu has gone.
QStringList rebuilt(const StatusItemHook& hook)
{
    hook.rebuild();
    return hook.menu ? titles(*hook.menu) : QStringList();
}

} // namespace

QCoro::Task<> SelfTest::menubar(AppStore& store, std::vector<Track> songs, Checks& checks)
{
    const std::optional<StatusItemHook>& installed = StatusItemHook::installed();
    if (!installed || !installed->menu || !installed->rebuild) {
        checks.check("status item exists", false);
        co_return;
    }
    const StatusItemHook hook = *installed;
    const Track& first = songs.at(0);
    const Track& second = songs.at(1);
    // Where the desktop has no tray the item cannot show, whatever the application does.
    const bool trayHost = hook.trayHost && hook.trayHost();
    if (!trayHost) {
        checks.notes.push_back("no system tray on this desktop: the status item cannot show");
    }
    checks.check("status item exists", trayHost && hook.shown && hook.shown() && hook.image && !hook.image().isNull());

    store.send(Action::Play{{first, second}, 0, std::nullopt});
    checks.check("song plays", (co_await BenchMode::waitForAudio(store)).has_value());
    checks.check("state shows playing once audio runs", store.state().playback.status == PlaybackStatus::playing);

    QStringList shown = rebuilt(hook);
    const QString songLine = QString::fromStdString(first.title() + " \u2014 " + first.artist());
    checks.check("menu names the song", !shown.isEmpty() && shown.first() == songLine);
    const QStringList expected{QStringLiteral("Pause"),          QStringLiteral("Next"),
                               QStringLiteral("Previous"),       QStringLiteral("Mini Player"),
                               QStringLiteral("Show Quillfern"), QStringLiteral("Quit Quillfern")};
    checks.check("menu has Pause, Next, Previous, Mini Player, Show, Quit",
                 std::all_of(expected.begin(), expected.end(),
                             [&shown](const QString& title) { return shown.contains(title); }));
    checks.check("button describes the song",
                 hook.description && hook.description().contains(QString::fromStdString(first.title())));

    QAction* pause = hook.menu ? itemTitled(*hook.menu, QStringLiteral("Pause")) : nullptr;
    if (!pause) {
        const std::string status(rawValue(store.state().playback.status));
        checks.check("menu items: " + listed(shown).toStdString() + ", status " + status, false);
        co_return;
    }
    pause->trigger();
    checks.check("Pause shows paused at once", !store.state().playback.isPlaying());
    checks.check("MusicKit pauses",
                 co_await waitUntil(8, [&store] { return store.engine().report().status == PlaybackStatus::paused; }));

    shown = rebuilt(hook);
    checks.check("menu offers Play", shown.contains(QStringLiteral("Play")));

    if (QAction* next = hook.menu ? itemTitled(*hook.menu, QStringLiteral("Next")) : nullptr) {
        next->trigger();
    }
    // Named before the await: GCC 12 destroys a lambda temporary of an awaited call twice.
    const auto secondPlays = [&store, title = second.title()] {
        const EngineReport report = store.engine().report();
        return report.current && report.current->title() == title;
    };
    checks.check("Next plays the second song", co_await waitUntil(8, secondPlays));
    store.send(Action::TogglePlayPause{});
}

} // namespace qf
