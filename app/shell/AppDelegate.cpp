/*
 * Runs the launch in stages tied to events. The constructor wires the store's dependencies.
 * applicationDidFinishLaunching builds the commands, menu and main window, hands over the snapshot
 * if it is ready within 150 ms, and shows the window. The first drawn frame leads to
 * afterFirstFrame, which starts reading the restored library. afterRestore then starts the store,
 * status item, observers, diagnostics and updater. The status item, mini player and notch player
 * exist only after their stage or command has run, so playbackChanged and isTrayIconShown check
 * for them first.
 */
#include "app/shell/AppDelegate.h"

#include "app/data/ArtworkLoader.h"
#include "app/diagnostics/BenchMode.h"
#include "app/diagnostics/MeasurementRun.h"
#include "app/diagnostics/ScrollBench.h"
#include "app/diagnostics/SelfTest.h"
#include "app/diagnostics/StatusItemHook.h"
#include "app/engine/EngineRouter.h"
#include "app/milkdrop/MilkdropController.h"
#include "app/shell/AboutPanel.h"
#include "app/shell/AppCommands.h"
#include "app/shell/BuildConfig.h"
#include "app/shell/KeyMonitor.h"
#include "app/shell/MainMenu.h"
#include "app/shell/MainWindow.h"
#include "app/shell/StatusItem.h"
#include "app/shell/UpdateController.h"
#include "app/shell/UserDefaults.h"
#include "app/shell/WindowClosing.h"
#include "app/store/AppStore.h"
#include "app/store/MusicServiceAdapter.h"
#include "app/store/SnapshotPreload.h"
#include "app/ui/frame/AppIcon.h"
#include "app/ui/frame/AppUiStore.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/FrameAutosave.h"
#include "app/ui/frame/RefreshScheduler.h"
#include "app/ui/frame/WindowPlacement.h"
#include "app/ui/nowplaying/NowPlayingView.h"
#include "app/ui/panels/ShortcutsPanel.h"
#include "app/ui/players/MiniPlayerController.h"
#include "app/ui/players/NotchPlayerController.h"
#include "app/ui/root/RootView.h"
#include "app/ui/tables/SongTable.h"
#include "app/ui/tables/TileGrid.h"
#include "app/ui/tables/TileGridAccessibility.h"
#include "core/Dates.h"
#include "platform/audio/OutputVolume.h"
#include "platform/mpris/MprisNowPlayingCenter.h"
#include "platform/process/ProcessStart.h"
#include "platform/signpost/Signposter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMenuBar>
#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <random>

namespace qf {
namespace {

using namespace std::chrono_literals;

// The settings key whose stored boolean decides whether afterRestore reopens the notch player;
// toggleNotchPlayer writes it.
const QString notchPlayerKey = QStringLiteral("NotchPlayer");

// The store's clock: Unix time in seconds, with the milliseconds as the fraction, minus
// Dates::unixEpochOffset.
double secondsSince2001()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
}

} // namespace

AppDelegate::AppDelegate(QStringList arguments, SnapshotPreload& preload, Signposter::IntervalId launchInterval,
                         QObject* parent)
    : QObject(parent), arguments_(std::move(arguments)), preload_(preload), launchInterval_(launchInterval),
      nowPlayingCenter_(std::make_unique<MprisNowPlayingCenter>())
{
    // One MusicService is shared by the store's adapter and by every engine the store makes,
    // because the makeEngine lambda captures the same shared pointer.
    const auto service = std::make_shared<MusicService>();
    AppStore::Dependencies dependencies;
    dependencies.service = std::make_shared<MusicServiceAdapter>(service);
    dependencies.makeEngine = [service] { return std::make_unique<EngineRouter>(service); };
    // A raw pointer. nowPlayingCenter_ is declared before store_, and members are destroyed in
    // reverse order, so the center outlives the store that uses it.
    dependencies.nowPlayingCenter = nowPlayingCenter_.get();
    dependencies.artwork = [](QUrl url, int maxPixels) { return ArtworkLoader::shared().image(url, maxPixels); };
    dependencies.clock = secondsSince2001;
    // A fresh seed on each launch, so the store's random choices differ from run to run.
    dependencies.randomSeed = std::random_device()();
    store_ = std::make_unique<AppStore>(std::move(dependencies));
    // Built here but started only in afterRestore, and not at all in measurement runs.
    updaterController_ =
        std::make_unique<UpdateController>(UpdateController::configuredFeed(), QString::fromUtf8(buildConfig::version),
                                           UpdateController::dialogPresenter());
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::showMainWindow()
{
    // Shown, raised and activated, a minimized window would still stay minimized.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void AppDelegate::toggleMainWindow()
{
    // Hides the window only when it is both visible and active. A visible window behind other
    // applications is brought forward instead.
    if (window_->isVisible() && window_->isActiveWindow()) {
        window_->hide();
    } else {
        showMainWindow();
    }
}

bool AppDelegate::isTrayIconShown() const
{
    return statusItem_ && statusItem_->isShown();
}

void AppDelegate::windowClosed(const QWidget& window)
{
    // The same handler serves the main window and the mini player's panel. WindowClosing::quits
    // decides from the closed window and whether the tray icon is shown.
    if (WindowClosing::quits(window, isTrayIconShown())) {
        QCoreApplication::quit();
    }
}

void AppDelegate::applicationDidFinishLaunching()
{
    AppCommands::Hooks hooks;
    // The hooks capture this and dereference window_, which is created further down. They run only
    // from the menus and keys set up later in this method.
    hooks.showMain = [this] { showMainWindow(); };
    hooks.hide = [this] { WindowClosing::hide(*window_, isTrayIconShown()); };
    hooks.showAbout = [this] { AboutPanel::show(window_.get()); };
    hooks.toggleMiniPlayer = [this] { toggleMiniPlayer(); };
    hooks.toggleNotchPlayer = [this] { toggleNotchPlayer(); };
    // The notch player counts as on exactly while its controller exists; toggleNotchPlayer
    // destroys the controller when turning it off.
    hooks.isNotchPlayerOn = [this] { return notchPlayer_ != nullptr; };
    hooks.showShortcuts = [] { ShortcutsPanel::show(); };
    hooks.checkForUpdates = [this] { updaterController_->checkForUpdates(); };
    commands_ = std::make_unique<AppCommands>(*store_, std::move(hooks),
                                              LoginItem(LoginItem::defaultEntryFile(), LoginItem::currentExecutable()));
    // One dispatcher shared by the menu bar and the key monitor, so both run commands through the
    // same AppCommands.
    const auto perform = [this](AppCommand command) { commands_->perform(command); };

    // The media-control handlers raise the window, quit through the terminate command, and set the
    // output volume.
    nowPlayingCenter_->setApplicationHandlers({[this] { showMainWindow(); },
                                               [this] { commands_->perform(AppCommand::terminate); },
                                               [](double volume) { OutputVolume::set(volume); }});

    // Before any window: a grid made while accessibility is on gets its tiles' elements from the first.
    TileGridAccessibility::install();
    window_ = std::make_unique<MainWindow>();
    connect(window_.get(), &MainWindow::closed, this, [this] { windowClosed(*window_); });
    // The menu bar gets the table plus three callbacks: perform, isChecked for check marks and
    // isEnabled for enabled states. release hands the built menu bar to the window.
    window_->setMenuBar(MainMenu::build(MainMenu::table(),
                                        {perform, [this](AppCommand command) { return commands_->isChecked(command); },
                                         [this](AppCommand command) { return commands_->isEnabled(command); }})
                            .release());
    windowFrame_ = new FrameAutosave(*window_, QStringLiteral("Main"));
    // With a saved frame, its top-left and decoration margins go to fitOnScreen. Without one,
    // fitOnScreen gets no position and zero margins.
    if (const std::optional<FrameAutosave::Saved> saved = windowFrame_->restore()) {
        WindowPlacement::fitOnScreen(*window_, saved->frame.topLeft(), saved->decorations());
    } else {
        // The decorations are not known before the window manager has framed the window once.
        WindowPlacement::fitOnScreen(*window_, std::nullopt, QMargins());
    }

    // Covers wait for the restored songs, like the rest of the start after the first frame: their
    // downloads and decoding would take the cores the songs' decode has.
    ArtworkLoader::shared().pauseDownloads();

    // The snapshot has been decoding since before the application object; the views are the
    // first to need it. A slow disk costs the restore, never a late first frame.
    if (std::optional<SnapshotPreload::Restore> restore = preload_.waitFor(150ms)) {
        // The snapshot and the restoringSongs flag reach the store before any view exists, so the
        // first views build from restored state. If the wait times out, nothing is sent here.
        store_->send(Action::Restored{std::move(restore->snapshot), restore->restoringSongs});
    }
    // The UI store wraps the app store. It must exist before the root view and the notch player,
    // which both take it.
    uiStore_ = std::make_unique<AppUiStore>(*store_);
    NowPlayingView::useMilkdrop(&MilkdropController::shared());
    // Made inside the window, so its screens build for the window's size rather than the screen's.
    auto* root = new RootView(*uiStore_, window_.get());
    new RefreshScheduler(
        *uiStore_, [root] { root->refresh(); }, root);
    window_->setCentralWidget(root);
    // SingleShotConnection drops the connection after its first emit, so the launch interval ends
    // and afterFirstFrame runs only once.
    connect(
        window_.get(), &MainWindow::firstFrameDrawn, this,
        [this] {
            Signposter::shared().endInterval("Launch", launchInterval_);
            afterFirstFrame();
        },
        Qt::SingleShotConnection);
    showMainWindow();
    // Installed on the application object, the filter sees events for every object in the process,
    // not only for the main window.
    keyMonitor_ = new KeyMonitor(perform, this);
    QCoreApplication::instance()->installEventFilter(keyMonitor_);
}

void AppDelegate::afterFirstFrame()
{
    // For this measurement flag, prints the milliseconds since process start, truncated (0.4127 s
    // prints FIRST_FRAME_MS 412). It flushes so a reading pipe gets the line before the quit, and
    // it skips the rest of the start.
    if (arguments_.contains(QStringLiteral("--first-frame-exit"))) {
        const auto milliseconds = static_cast<long long>(std::trunc(ProcessStart::secondsSince() * 1000.0));
        std::printf("FIRST_FRAME_MS %lld\n", milliseconds);
        std::fflush(stdout);
        QCoreApplication::quit();
        return;
    }
    QApplication::setWindowIcon(AppIcon::icon());
    readRestoredLibrary();
}

void AppDelegate::afterRestore()
{
    // afterRestore is reached both from the restore callback and from the one-second timer.
    // exchange sets the flag and returns its old value, so only the first call goes on.
    if (std::exchange(restoreEnded_, true)) {
        return;
    }
    // Resumes the downloads paused before the first frame.
    ArtworkLoader::shared().resumeDownloads();
    store_->startAfterRestore();
    retryWhenLoadsMaySucceed();
    statusItem_ = std::make_unique<StatusItem>(
        *store_, [this](AppCommand command) { commands_->perform(command); }, [this] { toggleMainWindow(); });
    installStatusItemHook();
    // The observer lives in the store; the QPointer makes it skip the call once this object has
    // been destroyed.
    QPointer<AppDelegate> self(this);
    store_->playbackObservers.push_back([self](const PlaybackState& state) {
        if (self) {
            self->playbackChanged(state);
        }
    });
    // Reopens the notch player if it was left on when last toggled.
    if (UserDefaults::boolValue(notchPlayerKey)) {
        openNotchPlayer();
    }
    // The diagnostics hooks are filled in only now, once the stores and views they reach exist.
    ScrollBench::blankWhileCached = {&ArtworkView::blankWhileCached, &TileGrid::paintedBlankWhileCached};
    SelfTest::showShortcuts = [] { ShortcutsPanel::show(); };
    SelfTest::toggleMiniPlayer = [this] { toggleMiniPlayer(); };
    SelfTest::toggleNotchPlayer = [this] { toggleNotchPlayer(); };
    // The table is made without a parent and returned to whoever calls makeSongTable.
    ScrollBench::makeSongTable = [this](const std::vector<Track>& tracks) -> QWidget* {
        auto* table = new SongTable(*uiStore_, true);
        table->refresh(tracks, std::nullopt);
        return table;
    };
    BenchMode::runIfAsked(*store_);
    SelfTest::runIfAsked(*store_);
    if (!MeasurementRun::isMeasurementRun(arguments_)) {
        updaterController_->startUpdater();
    }
}

void AppDelegate::retryWhenLoadsMaySucceed()
{
    // qobject_cast gives null when the instance is only a QCoreApplication, and then no activation
    // retry is connected.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                store_->becameActive();
            }
        });
    }
    // Without a backend for this desktop the network's return goes unnoticed; activation still retries.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return;
    }
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                // Only a change to Online calls networkReturned; other reachability values are
                // ignored.
                if (reachability == QNetworkInformation::Reachability::Online) {
                    store_->networkReturned();
                }
            });
}

void AppDelegate::readRestoredLibrary()
{
    // With no songs to restore there is nothing to wait for, so the rest of the start runs at
    // once.
    if (!store_->state().restoringSongs) {
        afterRestore();
        return;
    }
    // Runs on the main thread from the watcher's finished signal. An empty optional is passed to
    // the store as it is.
    const auto restore = [this](std::optional<Library> longLists) {
        store_->send(Action::LibraryRestored{std::move(longLists)});
        // The launch benchmark reads how long after the first frame the restored songs arrive.
        Signposter::shared().emitEvent("Library restored");
        // The rest of the start follows the views' refresh the restore has asked for, so that the
        // songs are shown first.
        QMetaObject::invokeMethod(this, &AppDelegate::afterRestore, Qt::QueuedConnection);
    };
    auto* watcher = new QFutureWatcher<std::optional<Library>>(this);
    // takeResult moves the library out of the future. deleteLater only defers the deletion, so the
    // watcher still exists while this handler finishes.
    connect(watcher, &QFutureWatcherBase::finished, this, [restore, watcher] {
        std::optional<Library> lists = watcher->future().takeResult();
        watcher->deleteLater();
        restore(std::move(lists));
    });
    // The future is set after the connection is made, so its finish cannot be missed.
    watcher->setFuture(preload_.readLongLists());
    // A decode slowed by a busy machine or disk holds back the account's refresh a second at most.
    QTimer::singleShot(1s, this, &AppDelegate::afterRestore);
}

void AppDelegate::installStatusItemHook()
{
    // Through the QPointer, the hook's callbacks return an empty icon, empty text or false once
    // the status item is gone.
    const QPointer<StatusItem> item(statusItem_.get());
    StatusItemHook::install({
        &statusItem_->menu(),
        [item] {
            if (item) {
                item->menuNeedsUpdate();
            }
        },
        [item] { return item ? item->icon() : QIcon(); },
        [item] { return item ? item->accessibilityDescription() : QString(); },
        [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        [item] { return item && item->isShown(); },
    });
}

void AppDelegate::playbackChanged(const PlaybackState& state)
{
    // Listeners not yet made or already closed are skipped.
    if (statusItem_) {
        statusItem_->playbackChanged(state);
    }
    if (miniPlayer_) {
        miniPlayer_->refresh();
    }
    if (notchPlayer_) {
        notchPlayer_->playbackChanged(state);
    }
}

void AppDelegate::toggleMiniPlayer()
{
    // The controller is made on first use; later calls only toggle its panel.
    if (!miniPlayer_) {
        miniPlayer_ = std::make_unique<MiniPlayerController>(*store_);
        connect(miniPlayer_.get(), &MiniPlayerController::closed, this, [this] { windowClosed(miniPlayer_->panel()); });
        connect(miniPlayer_.get(), &MiniPlayerController::showMainRequested, this, &AppDelegate::showMainWindow);
        MainMenu::shareShortcuts(*window_->menuBar(), miniPlayer_->panel());
    }
    miniPlayer_->toggle();
}

void AppDelegate::toggleNotchPlayer()
{
    if (notchPlayer_) {
        // The controller's optional screen connection is cut before its panel is hidden and the
        // controller destroyed.
        if (notchPlayer_->screenObserver) {
            disconnect(*notchPlayer_->screenObserver);
        }
        notchPlayer_->panel().hide();
        notchPlayer_.reset();
    } else {
        openNotchPlayer();
    }
    // Stores the new state so that afterRestore on the next launch reopens the notch player if it
    // was left on.
    UserDefaults::setValue(notchPlayerKey, notchPlayer_ != nullptr);
}

void AppDelegate::openNotchPlayer()
{
    // Needs uiStore_, so this can run only after applicationDidFinishLaunching.
    notchPlayer_ = std::make_unique<NotchPlayerController>(*uiStore_);
    connect(notchPlayer_.get(), &NotchPlayerController::showMainRequested, this, &AppDelegate::showMainWindow);
    MainMenu::shareShortcuts(*window_->menuBar(), notchPlayer_->panel());
}

void AppDelegate::activate()
{
    // Another launch may ask before the window exists, and then nothing happens.
    if (window_) {
        showMainWindow();
    }
}

void AppDelegate::applicationWillTerminate()
{
    // Saves the store's state as the application ends.
    store_->saveNow();
}

} // namespace qf
