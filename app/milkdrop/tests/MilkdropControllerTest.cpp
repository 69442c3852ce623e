/*
 * Drives MilkdropController against a store of fakes, with the test helper standing in as the
 * program launched and a loopback HTTP server standing in for the preset pack download. The helper
 * logs each launch's arguments and obeys environment switches that fix its exit status, make it
 * ignore a stop, and report a preset. The tests check when a child is launched or refused, which
 * notice the store shows, that the shared VisTap ring is set only while a child runs, and that
 * playback leaving local files stops it. A derived fixture empties the presets folder, so starting
 * needs a confirmed download first.
 */
#include "app/milkdrop/MilkdropController.h"
#include "app/engine/VisTap.h"
#include "app/milkdrop/MilkdropChild.h"
#include "app/milkdrop/MilkdropPresetPack.h"
#include "app/store/tests/StoreFakes.h"
#include "core/tests/TempDir.h"
#include "core/tests/TestZip.h"
#include "platform/musickit/tests/LoopbackServer.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <QPointer>
#include <QSettings>

#include <csignal>
#include <fstream>
#include <sstream>

namespace qf {
namespace {

using test::waitUntil;

// The controller over a store of fakes, starting the test helper in place of this program.
class MilkdropControllerTest : public ::testing::Test {
protected:
    MilkdropControllerTest()
    {
        // Calm.milk makes the presets folder non-empty, so these tests start without asking to
        // download.
        std::filesystem::create_directories(presets);
        std::ofstream(presets / "Calm.milk") << "preset";
        // The library file only has to exist; the environment hands its path on.
        std::ofstream(library) << "library";
        qputenv("QF_MILKDROP_ARGUMENTS_LOG", QByteArray::fromStdString(argumentsLog.string()));
        // Switches set with qputenv stay in this process's environment across tests, so any left
        // by an earlier test are cleared here.
        qunsetenv("QF_MILKDROP_EXIT_STATUS");
        qunsetenv("QF_MILKDROP_IGNORE_TERM");
        qunsetenv("QF_MILKDROP_REPORTED_PRESET");
        // A local song is current from the start, since the tests show that a toggle starts
        // nothing while a catalog song plays.
        play(test::song("local", true));
    }
    ~MilkdropControllerTest() override
    {
        // The controller goes first, while the tap and the store it uses still exist; the tap's
        // ring is then cleared so that the next test starts without one.
        controller.reset();
        VisTap::shared().setRing(nullptr);
        // The store's engine commands finish before the store goes.
        waitUntil([this] { return rig.store->lastCompletedGeneration() == rig.store->state().playback.generation; },
                  60000);
    }

    void play(const Track& track) { rig.store->send(Action::Play{{track}, 0, std::nullopt}); }

    MilkdropController::Environment environment()
    {
        // Each callback reads the fixture's fields when it is called, so a test can change
        // hasLibrary, executable or confirm after make() and the next toggle sees the change.
        return {[this] { return hasLibrary ? std::optional(library) : std::nullopt; },
                presets,
                [this] { return hasRingFolder ? std::optional(ringPath) : std::nullopt; },
                [this] { return executable; },
                [this] { return std::optional(packURL); },
                [this] {
                    // Counts each time the controller asks to download, whatever the answer.
                    ++confirmations;
                    return confirm;
                }};
    }
    MilkdropController& make()
    {
        controller = std::make_unique<MilkdropController>(environment());
        return *controller;
    }
    // Toggles and waits until the start has run its course.
    void toggle()
    {
        controller->toggle(*rig.store);
        // A toggle that begins a start must leave a start task; the helper then waits for that
        // task to finish, so its outcome can be checked at once.
        ASSERT_TRUE(controller->startTask());
        ASSERT_TRUE(waitUntil([this] { return controller->startTask()->isFinished(); }, 60000));
    }
    std::vector<std::string> launches() const
    {
        std::vector<std::string> lines;
        std::ifstream file(argumentsLog);
        // One line per launch, holding the arguments separated by tabs.
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    const std::optional<std::string>& notice() const { return rig.store->state().notice; }

    test::TempDir folder;
    std::filesystem::path presets = folder.path() / "presets";
    std::filesystem::path library = folder.path() / "libprojectM-4.so.4";
    std::filesystem::path ringPath = folder.path() / "quillfern-milkdrop-1";
    std::filesystem::path argumentsLog = folder.path() / "arguments";
    QString executable = QStringLiteral(QF_MILKDROP_HELPER);
    QUrl packURL;
    bool hasLibrary = true;
    bool hasRingFolder = true;
    bool confirm = true;
    int confirmations = 0;
    test::StoreRig rig;
    std::unique_ptr<MilkdropController> controller;
};

TEST_F(MilkdropControllerTest, WithPresetsStartsTheChildAtOnceAndTheToggleStopsIt)
{
    make();
    toggle();
    ASSERT_TRUE(controller->isRunning());
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(notice(), std::nullopt);
    ASSERT_TRUE(waitUntil([this] { return !launches().empty(); }));
    // Exactly one launch, given the mode, the ring file and the presets folder, with no
    // confirmation or notice on the way.
    EXPECT_EQ(launches(),
              (std::vector<std::string>{"--milkdrop-child\t" + ringPath.string() + "\t" + presets.string()}));
    const std::shared_ptr<MilkdropRing> ring = VisTap::shared().ring();
    ASSERT_NE(ring, nullptr);
    auto reader = MilkdropRing::open(ringPath, false);
    ASSERT_NE(reader, nullptr); // the ring the tap writes is the file the child was given
    const float sample = 0.5F;
    // A sample pushed into the tap's ring is seen by a reader opened on the same file, which
    // proves the child and the tap share one ring.
    ring->push(&sample, &sample, 1);
    EXPECT_EQ(reader->count(), 1U);

    QPointer<QProcess> child = controller->child();
    controller->toggle(*rig.store);
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(controller->child(), nullptr);
    EXPECT_EQ(VisTap::shared().ring(), nullptr);
    // The QPointer goes null only once the controller has deleted the QProcess after it ended.
    EXPECT_TRUE(waitUntil([&] { return child.isNull(); })); // ended and reaped
}

TEST_F(MilkdropControllerTest, SaysWhenProjectMIsMissingAndStartsNothing)
{
    hasLibrary = false;
    make();
    toggle();
    EXPECT_EQ(notice(), "MilkDrop needs libprojectM, which this build does not include.");
    EXPECT_EQ(confirmations, 0);
    EXPECT_FALSE(controller->isRunning());
}

TEST_F(MilkdropControllerTest, PutsTheRingIntoTheTapOnlyAfterALaunch)
{
    // Three failures in turn: a program that does not exist, an empty executable path, and no ring
    // folder. None of them may leave a ring in the tap.
    executable = folder.path().c_str() + QStringLiteral("/no-such-program");
    make();
    toggle();
    EXPECT_EQ(notice(), "MilkDrop could not start.");
    EXPECT_EQ(controller->child(), nullptr);
    EXPECT_EQ(VisTap::shared().ring(), nullptr);

    // Dismissed between the steps, so each expected notice is a new one, not the previous one
    // still showing.
    rig.store->send(Action::DismissNotice{});
    executable.clear(); // the program's own location is unknown
    toggle();
    EXPECT_EQ(notice(), "MilkDrop could not start.");
    EXPECT_EQ(VisTap::shared().ring(), nullptr);

    rig.store->send(Action::DismissNotice{});
    hasRingFolder = false; // no folder only this user can enter
    toggle();
    EXPECT_EQ(notice(), "MilkDrop could not start: there is no private folder to share the audio with it.");
    EXPECT_EQ(VisTap::shared().ring(), nullptr);
}

TEST_F(MilkdropControllerTest, AChildThatEndsByItselfTakesItsRingAlong)
{
    // The helper exits with status 0 on its own, and the controller must then drop the child and
    // its ring without being told.
    qputenv("QF_MILKDROP_EXIT_STATUS", "0");
    make();
    toggle();
    EXPECT_TRUE(waitUntil([this] { return controller->child() == nullptr && VisTap::shared().ring() == nullptr; }));
}

TEST_F(MilkdropControllerTest, AChildWhosePresetDidNotRespondSaysSoAndItsPresetIsRemembered)
{
    const QString stuck = QString::fromStdString((presets / "Calm.milk").string());
    // The helper ends with the unresponsive status and reports Calm.milk as the stuck preset.
    qputenv("QF_MILKDROP_EXIT_STATUS", QByteArray::number(MilkdropChild::unresponsiveStatus));
    qputenv("QF_MILKDROP_REPORTED_PRESET", stuck.toUtf8());
    make();
    toggle();
    ASSERT_TRUE(waitUntil([this] { return controller->child() == nullptr; }, 60000));
    EXPECT_EQ(notice(), "MilkDrop stopped: a preset did not respond.");
    EXPECT_EQ(VisTap::shared().ring(), nullptr);
    const QString key = QString::fromUtf8(MilkdropChild::unresponsivePresetsKey);
    // The reported path is saved under the settings key that the child later reads to skip such
    // presets.
    EXPECT_EQ(QSettings().value(key).toStringList(), QStringList{stuck});

    // The next child, which fails the same way, does not list the preset twice; one that ends
    // by itself says nothing.
    rig.store->send(Action::DismissNotice{});
    toggle();
    ASSERT_TRUE(waitUntil([this] { return controller->child() == nullptr; }, 60000));
    EXPECT_EQ(QSettings().value(key).toStringList(), QStringList{stuck});
    rig.store->send(Action::DismissNotice{});
    qputenv("QF_MILKDROP_EXIT_STATUS", "0");
    toggle();
    ASSERT_TRUE(waitUntil([this] { return controller->child() == nullptr; }, 60000));
    EXPECT_EQ(notice(), std::nullopt);
    qunsetenv("QF_MILKDROP_REPORTED_PRESET");
}

TEST_F(MilkdropControllerTest, AnOlderChildEndingLeavesTheNewerOneRunning)
{
    // The older child ignores the stop, so it is still alive when the newer one starts; it is
    // killed below to test a late exit.
    qputenv("QF_MILKDROP_IGNORE_TERM", "1"); // the older child outlives its stop until killed below
    make();
    toggle();
    QPointer<QProcess> older = controller->child();
    ASSERT_TRUE(older);
    const auto olderId = static_cast<pid_t>(older->processId());
    ASSERT_TRUE(waitUntil([this] { return !launches().empty(); })); // up, and deaf to the stop
    controller->stop();
    qunsetenv("QF_MILKDROP_IGNORE_TERM");
    toggle();
    ASSERT_TRUE(controller->isRunning());
    QProcess* newer = controller->child();
    ASSERT_NE(newer, older.data());

    ASSERT_TRUE(older);
    ::kill(olderId, SIGKILL);
    // The older child's late end must leave the newer child, and the ring in the tap, alone.
    ASSERT_TRUE(waitUntil([&] { return older.isNull(); }));
    EXPECT_EQ(controller->child(), newer);
    EXPECT_TRUE(controller->isRunning());
    EXPECT_NE(VisTap::shared().ring(), nullptr);
}

TEST_F(MilkdropControllerTest, PlaybackLeavingLocalFilesStopsMilkdrop)
{
    make();
    toggle();
    ASSERT_TRUE(controller->isRunning());
    rig.store->send(Action::Play{{test::song("a", true), test::song("b", true)}, 0, std::nullopt});
    // Moving to the next local song keeps MilkDrop running.
    rig.store->send(Action::Next{});
    EXPECT_TRUE(controller->isRunning()); // between local files it keeps running

    // A song that is not a local file stops the child and empties the tap.
    rig.store->send(Action::Play{{test::song("c")}, 0, std::nullopt});
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(VisTap::shared().ring(), nullptr);
    // Still exactly one playback observer, both after stopping here and after the restart below.
    EXPECT_EQ(rig.store->playbackObservers.size(), 1U);

    play(test::song("d", true));
    toggle(); // a later start registers no second observer
    EXPECT_TRUE(controller->isRunning());
    EXPECT_EQ(rig.store->playbackObservers.size(), 1U);
}

TEST_F(MilkdropControllerTest, StartsNothingWhileACatalogSongIsCurrent)
{
    make();
    play(test::song("catalog"));
    toggle();
    EXPECT_FALSE(controller->isRunning());
    // Refused silently: no notice and no launch.
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_TRUE(launches().empty());
}

class MilkdropDownloadTest : public MilkdropControllerTest {
protected:
    MilkdropDownloadTest()
    {
        // The empty presets folder makes each start ask to download the pack first.
        std::filesystem::remove_all(presets);
        server.server().set_keep_alive_max_count(1); // so the server stops without waiting out a connection
        // The pack URL points at the loopback server, at the same path the handler below serves.
        packURL = server.baseURL().resolved(QUrl(QString::fromLatin1(MilkdropPresetPack::packPath)));
    }
    test::LoopbackServer server;
};

TEST_F(MilkdropDownloadTest, AsksOnceDownloadsThePackAndStarts)
{
    std::atomic<bool> release{false};
    server.server().Get(MilkdropPresetPack::packPath, [&release](const httplib::Request&, httplib::Response& response) {
        // The handler holds the response until the test releases it, so the test can watch the
        // download in progress.
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The archive's entry sits under presets/, yet the test expects the file directly in the
        // presets folder.
        const test::Bytes pack = test::TestZip().stored("presets/Artist - Name.MILK", test::bytesOf("p")).bytes();
        response.set_content(std::string(pack.begin(), pack.end()), "application/zip");
    });
    make();
    controller->toggle(*rig.store);
    ASSERT_TRUE(waitUntil([this] { return controller->isDownloading(); }));
    EXPECT_EQ(notice(), "Downloading MilkDrop presets\u2026");
    // This second toggle must neither ask again nor launch a second child, which the confirmation
    // count and the single launch below confirm.
    controller->toggle(*rig.store); // ignored while the pack downloads
    release = true;
    ASSERT_TRUE(waitUntil([this] { return controller->isRunning(); }, 60000));
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(presets / "Artist - Name.MILK"));
    EXPECT_TRUE(waitUntil([this] { return launches().size() == 1; }));
}

TEST_F(MilkdropDownloadTest, ATrackThatLeavesLocalFilesDuringTheDownloadStartsNothing)
{
    std::atomic<bool> release{false};
    server.server().Get(MilkdropPresetPack::packPath, [&release](const httplib::Request&, httplib::Response& response) {
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const test::Bytes pack = test::TestZip().stored("Calm.milk", test::bytesOf("p")).bytes();
        response.set_content(std::string(pack.begin(), pack.end()), "application/zip");
    });
    make();
    controller->toggle(*rig.store);
    ASSERT_TRUE(waitUntil([this] { return controller->isDownloading(); }));
    // The current song changes to a catalog song while the pack is still held back.
    play(test::song("catalog"));
    release = true;
    ASSERT_TRUE(waitUntil([this] { return controller->startTask()->isFinished(); }, 60000));
    // The pack is still unpacked, but no child starts and no ring is set.
    EXPECT_TRUE(std::filesystem::exists(presets / "Calm.milk"));
    EXPECT_FALSE(controller->isRunning());
    EXPECT_EQ(VisTap::shared().ring(), nullptr);
    EXPECT_TRUE(launches().empty());
}

TEST_F(MilkdropDownloadTest, CancellingSaysNothingAndAFailedDownloadSaysWhy)
{
    // A refusal asks exactly once and then shows no notice.
    confirm = false;
    make();
    toggle();
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(notice(), std::nullopt);
    EXPECT_FALSE(controller->isRunning());

    confirm = true;
    // With no handler registered, the server answers the request with an error.
    toggle(); // the server has no pack
    EXPECT_EQ(notice(), "Presets could not be downloaded: the server said no");
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isDownloading());
}

TEST(MilkdropDownloadAlert, ShowsItsTextInReadableLinesNotANarrowColumn)
{
    const std::unique_ptr<QMessageBox> alert = MilkdropController::downloadAlert();
    alert->show();
    QLabel* details = nullptr;
    for (QLabel* label : alert->findChildren<QLabel*>()) {
        // The label showing the informative text is the one found by matching its text.
        if (label->text() == alert->informativeText())
            details = label;
    }
    ASSERT_NE(details, nullptr);
    // The text must be at least alertTextWidth wide, rather than wrapped into a narrow column.
    EXPECT_GE(details->width(), MilkdropController::alertTextWidth);
    // Whole: as high as its lines need at its width, and no more than four of them.
    EXPECT_GE(details->height(), details->heightForWidth(details->width()));
    // Its wrapped height at that width may be at most four lines, plus 4 pixels of margin.
    EXPECT_LE(details->heightForWidth(details->width()), 4 * details->fontMetrics().lineSpacing() + 4);
    EXPECT_FALSE(alert->informativeText().contains(QStringLiteral("Application Support")));
    // Exactly two buttons, with Download as the default.
    ASSERT_EQ(alert->buttons().size(), 2);
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Download"));
    alert->hide();
}

} // namespace
} // namespace qf
