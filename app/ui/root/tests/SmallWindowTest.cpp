#include "app/ui/root/RootView.h"
#include "app/ui/screens/tests/ScreenFixtures.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace qf {
namespace {

Track localSong()
{
    return Track(ItemRef::local(Url::fromLocalPath("/music/a.flac")), "Local Song", "Local Artist", "Album", 200);
}

bool insideScrolledContent(const QWidget& widget, const QWidget& root)
{
    for (const QWidget* parent = widget.parentWidget(); parent && parent != &root; parent = parent->parentWidget()) {
        if (parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
            return true;
    }
    return false;
}

// What keeps a shown control from being used: too small for what it shows, or outside the window.
std::vector<std::string> unusable(QWidget& root)
{
    std::vector<std::string> problems;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget);
        if (!control || !widget->isVisible() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const QString name = !widget->accessibleName().isEmpty() ? widget->accessibleName()
                             : button                            ? button->text()
                                                                 : widget->objectName();
        const QSize needs = button ? widget->sizeHint() : widget->minimumSizeHint();
        // What shows of it: scrolled content may be cut at its scroll area's edge, nothing else may.
        QRect shown(widget->mapTo(&root, QPoint()), widget->size());
        if (!insideScrolledContent(*widget, root)) {
            for (const QWidget* parent = widget->parentWidget(); parent && parent != &root;
                 parent = parent->parentWidget())
                shown &= QRect(parent->mapTo(&root, QPoint()), parent->size());
        }
        if (shown.width() < needs.width() || shown.height() < needs.height())
            problems.push_back(name.toStdString() + " shows " + std::to_string(shown.width()) + "x" +
                               std::to_string(shown.height()) + ", needs " + std::to_string(needs.width()) + "x" +
                               std::to_string(needs.height()));
        // Nor may anything beside it lie over it.
        for (const QObject* sibling : widget->parentWidget()->children()) {
            const auto* other = qobject_cast<const QWidget*>(sibling);
            if (other && other != widget && other->isVisible() && other->geometry().intersects(widget->geometry()))
                problems.push_back(name.toStdString() + " lies under or over " +
                                   (other->objectName().isEmpty() ? std::string(other->metaObject()->className())
                                                                  : other->objectName().toStdString()));
        }
        const QRect placed(widget->mapTo(&root, QPoint()), widget->size());
        if (!insideScrolledContent(*widget, root) && !root.rect().contains(placed))
            problems.push_back(name.toStdString() + " lies outside the window");
    }
    return problems;
}

// Where each widget of the window lies, and whether it shows.
std::vector<std::pair<QRect, bool>> placement(const QWidget& root)
{
    std::vector<std::pair<QRect, bool>> placed;
    for (const QWidget* widget : root.findChildren<QWidget*>())
        placed.emplace_back(QRect(widget->mapTo(&root, QPoint()), widget->size()), widget->isVisible());
    return placed;
}

// Delivers the posted layout requests, and those they post in turn, until two rounds in a row move
// nothing: what a layout read then shows is where its widgets stay. False when it never settles.
bool settle(const QWidget& root)
{
    int quietRounds = 0;
    for (int round = 0; round < 200 && quietRounds < 2; ++round) {
        const auto before = placement(root);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quietRounds = placement(root) == before ? quietRounds + 1 : 0;
    }
    return quietRounds == 2;
}

// Every screen, and the now-playing page with its equalizer open, in the smallest window: each
// control shows whole, and nothing lies over it. Set QUILLFERN_PICTURES to a folder to keep the pictures to look at.
TEST(SmallWindow, EveryScreenKeepsEveryControlUsable)
{
    RecordingStore store;
    store.current.auth = AuthStatus::authorized;
    store.current.libraryLoaded = true;
    store.current.library =
        Library{{test::song("Amber"), test::song("Birch"), localSong()}, test::collections("Album", 9), {}, {}};
    store.current.home.recentlyPlayed = test::collections("Recent", 12);
    store.current.home.recommendations = test::collections("For you", 12);
    store.current.search.query = "a";
    store.current.search.suggestions = {"amber", "alder", "ash"};
    store.current.search.library = {test::song("Amber")};
    store.current.search.libraryCollections = test::collections("Found", 3);
    store.current.search.catalogSongs = {test::song("Alder")};
    store.current.search.catalogCollections = test::collections("Catalog", 3);
    store.current.playback.current = localSong();
    store.current.playback.status = PlaybackStatus::playing;
    // The smallest main window, whose menu bar takes its share of the height.
    QMainWindow window;
    for (const char* menu : {"Quillfern", "Edit", "Go", "Controls", "Help", "Window"})
        window.menuBar()->addMenu(QString::fromLatin1(menu));
    auto* shown = new RootView(store, &window);
    RootView& root = *shown;
    window.setCentralWidget(shown);
    window.resize(820, 520);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));

    const struct {
        const char* name;
        Route route;
    } screens[] = {
        {"home", Route{Route::Home{}}},
        {"library", Route{Route::Library{LibraryTab::songs}}},
        {"albums", Route{Route::Library{LibraryTab::albums}}},
        {"search", Route{Route::Search{}}},
        {"collection", Route{Route::Collection{test::collection("Album 0")}}},
        {"now-playing", Route{Route::NowPlaying{}}},
        {"equalizer", Route{Route::NowPlaying{}}},
    };
    for (const auto& screen : screens) {
        store.current.route = screen.route;
        root.refresh();
        if (std::string_view(screen.name) == "equalizer") {
            auto* eq = root.findChild<QAbstractButton*>(QStringLiteral("eq"));
            ASSERT_NE(eq, nullptr);
            eq->click();
            root.refresh();
        }
        ASSERT_TRUE(settle(window)) << screen.name << ": the layout never settles";
        for (const std::string& problem : unusable(root))
            ADD_FAILURE() << screen.name << ": " << problem;
        if (const QByteArray keep = qgetenv("QUILLFERN_PICTURES"); !keep.isEmpty())
            window.grab().save(QDir(QString::fromLocal8Bit(keep)).filePath(QString::fromLatin1(screen.name) + ".png"));
    }
}

} // namespace
} // namespace qf
