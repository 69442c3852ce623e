/*
 * Runs the real MilkDrop child through the test helper against a fake projectM library that writes
 * each call it receives as a line in a log file. Each test prepares the ring, the presets folder,
 * a settings file and environment switches, starts the child with start(), and then reads the log
 * with calls() or checks the exit status. Covers the order of projectM calls, the window size
 * restored from settings, the exit statuses for each kind of failure, the handling of a preset
 * that never returns, and the child ending when its parent dies.
 */
#include "app/milkdrop/MilkdropChild.h"
#include "app/engine/MilkdropRing.h"
#include "app/milkdrop/MilkdropRenderPlan.h"
#include "app/store/tests/StoreFakes.h"
#include "core/tests/TempDir.h"
#include "tests/support/EndsWithTest.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>

namespace qf {
namespace {

using test::waitUntil;

// Whether the call gives projectM the window's size: the window's own with hardware OpenGL, or the
// render plan's smaller picture with a software rasteriser (as under Xvfb).
bool setsWindowSize(const std::string& call, MilkdropRenderPlan::Size window)
{
    // The software size is whatever the render plan picks for an llvmpipe renderer at 60 Hz with
    // no override, so this check follows any change to the plan's rules.
    const MilkdropRenderPlan::Size software =
        MilkdropRenderPlan::choose("llvmpipe", window, FramePacing::period(60.0), std::nullopt).renderSize;
    const auto line = [](MilkdropRenderPlan::Size size) {
        return "setWindowSize " + std::to_string(size.width) + " " + std::to_string(size.height);
    };
    // Either size counts, because whether the X server offers hardware OpenGL is not known in
    // advance.
    return call == line(window) || call == line(software);
}

// The child process itself, run by the test helper on the X display with a projectM library
// that logs its calls.
class MilkdropChildTest : public ::testing::Test {
protected:
    // The tests expect only Only.MILK ever to be loaded: its upper-case extension must still count
    // as a preset, and notes.txt must not.
    MilkdropChildTest()
    {
        std::filesystem::create_directories(presets);
        std::ofstream(presets / "Only.MILK") << "preset";
        std::ofstream(presets / "notes.txt") << "not a preset";
    }
    ~MilkdropChildTest() override
    {
        // Kills a child left running so that no process outlives its test or holds the temporary
        // folder.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    void SetUp() override
    {
        // Each test needs a real X display for the child's window, so without one the test is
        // skipped rather than failed.
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        }
    }

    void start(const QString& mode, const QString& libraryPath)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Points the settings at the temporary folder, so the .conf files the tests write under
        // config/tolvane are the ones the child reads.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folder.path() / "config"));
        // The fake library appends its calls to this file, and calls() reads it back.
        environment.insert(QStringLiteral("QF_FAKE_PROJECTM_LOG"), QString::fromStdString(log.string()));
        // Inserted last, so a test's own switches such as QF_FAKE_PROJECTM_STALL override anything
        // inherited.
        for (const auto& [name, value] : extraEnvironment) {
            environment.insert(name, value);
        }
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        test::endsWithTest(process);
        // The child receives the mode, the ring file, the presets folder and the library path, in
        // that order; the library may be "-" or a file that is not a library.
        process.start(QStringLiteral(QF_MILKDROP_HELPER), {mode, QString::fromStdString(ringPath.string()),
                                                           QString::fromStdString(presets.string()), libraryPath});
        ASSERT_TRUE(process.waitForStarted(60000));
    }
    // The exit status, or -1 when the child is still running after a generous bound.
    int exitStatus()
    {
        if (!process.waitForFinished(120000)) {
            return -1;
        }
        // A crash or signal also gives -1, so only a normal exit can match an expected status such
        // as 1 or 2.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Whether projectM was asked to load the preset a second time while the child ran on. A frame
    // comes slowly on a busy machine under the sanitizers; the wait ends early if the child does.
    bool loadedTwice(const std::string& load)
    {
        const auto twice = [&] {
            const std::vector<std::string> log = calls();
            return std::count(log.begin(), log.end(), load) >= 2;
        };
        // The wait also ends when the child exits, so a child that dies early fails promptly
        // rather than after two minutes.
        waitUntil([&] { return twice() || process.state() == QProcess::NotRunning; }, 120000);
        // Checked again after the wait, because the wait may have ended only because the process
        // stopped.
        return twice();
    }
    // The calls so far and how the child ended, if it did, for a failed assertion.
    std::string whatHappened() const
    {
        // The exit code means something only once the process is no longer running, so it is read
        // only then.
        std::string ended = process.state() == QProcess::NotRunning
                                ? "the child ended with status " + std::to_string(process.exitCode())
                                : std::string("the child runs on");
        return ::testing::PrintToString(calls()) + "; " + ended;
    }
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        // A log that does not exist yet, because no call was made, reads as an empty list.
        std::ifstream file(log);
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Declared before the paths built from it, since members are initialised in declaration order.
    test::TempDir folder;
    std::filesystem::path presets = folder.path() / "presets";
    std::filesystem::path ringPath = folder.path() / "ring";
    std::filesystem::path log = folder.path() / "calls";
    std::vector<std::pair<QString, QString>> extraEnvironment;
    QProcess process;
};

TEST_F(MilkdropChildTest, CallsProjectMInOrderAndFeedsItTheRingBehindTheLag)
{
    // Left holds 0, 1, 2, … and right holds silence, so the fake's addFloat line shows which
    // samples reached projectM.
    auto ring = MilkdropRing::open(ringPath, true);
    std::vector<float> left(10000), right(10000);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = float(i);
    }
    ring->push(left.data(), right.data(), 10000);
    start(QStringLiteral("--run-child"), QStringLiteral(QF_FAKE_PROJECTM));
    const std::string preset = "loadPreset " + (presets / "Only.MILK").string() + " smooth";
    // The third frame asks for a switch, which loads the (only) preset again.
    ASSERT_TRUE(loadedTwice(preset)) << whatHappened();
    std::vector<std::string> log = calls();
    const std::vector<std::string> expected = {"create",
                                               "setPresetDuration 20",
                                               "setSwitchCallback with view",
                                               preset,
                                               "addFloat 3385 2 first 0",
                                               "setWindowSize 800 480",
                                               "render",
                                               preset};
    // Only the first eight calls are compared; renders of later frames may add more lines.
    log.resize(std::min(log.size(), expected.size()));
    // A size call at index 5 that matches the hardware or the software size is replaced by the
    // expected text, so one list fits both kinds of display.
    if (log.size() > 5 && setsWindowSize(log[5], {800, 480})) {
        log[5] = expected[5];
    }
    EXPECT_EQ(log, expected);
    // The child must still be running: loading a preset twice must not end it.
    EXPECT_EQ(process.state(), QProcess::Running);
}

TEST_F(MilkdropChildTest, OpensAtTheFrameTheUserLeftItAt)
{
    std::filesystem::create_directories(folder.path() / "config" / "tolvane");
    // A saved frame of x 10, y 20, 640 × 360 should reach projectM as setWindowSize 640 360, or as
    // its software-scaled size.
    std::ofstream(folder.path() / "config" / "tolvane" / "QuillfernTests.conf")
        << "[WindowFrames]\nMilkDrop=@Rect(10 20 640 360)\n";
    MilkdropRing::open(ringPath, true);
    start(QStringLiteral("--run-child"), QStringLiteral(QF_FAKE_PROJECTM));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> log = calls();
            return std::find(log.begin(), log.end(), "render") != log.end();
        },
        60000));
    const std::vector<std::string> log = calls();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& call) {
        return setsWindowSize(call, {640, 360});
    })) << ::testing::PrintToString(log);
}

TEST_F(MilkdropChildTest, EndsWithStatusTwoWhenProjectMMakesNoInstance)
{
    MilkdropRing::open(ringPath, true);
    // With this switch the fake's create returns no instance; the child must then exit with status
    // 2, having made no call after create.
    extraEnvironment.emplace_back(QStringLiteral("QF_FAKE_PROJECTM_NULL"), QStringLiteral("1"));
    start(QStringLiteral("--run-child"), QStringLiteral(QF_FAKE_PROJECTM));
    EXPECT_EQ(exitStatus(), 2);
    EXPECT_EQ(calls(), std::vector<std::string>{"create"});
}

TEST_F(MilkdropChildTest, EndsWithStatusOneWhenSomethingItNeedsIsMissing)
{
    std::ofstream(folder.path() / "garbage.so") << "not a library";
    const std::vector<std::pair<bool, QString>> cases = {
        {false, QStringLiteral(QF_FAKE_PROJECTM)},                               // no ring
        {true, QStringLiteral("-")},                                             // no library
        {true, QString::fromStdString((folder.path() / "garbage.so").string())}, // not loadable
        {true, QStringLiteral(QF_FAKE_PROJECTM_PARTIAL)},                        // lacks the render function
    };
    for (const auto& [withRing, library] : cases) {
        // Removed before every case, so the no-ring case really has no ring and the others get a
        // fresh one.
        std::filesystem::remove(ringPath);
        if (withRing) {
            MilkdropRing::open(ringPath, true);
        }
        start(QStringLiteral("--run-child"), library);
        EXPECT_EQ(exitStatus(), 1) << library.toStdString();
        // Each failure must come before projectM is touched, so the fake never creates its log.
        EXPECT_TRUE(calls().empty());
    }
}

TEST_F(MilkdropChildTest, EndsWhenAFrameDoesNotComeBackAndNamesItsPreset)
{
    std::filesystem::remove(presets / "Only.MILK");
    std::ofstream(presets / "Stuck.milk") << "preset";
    MilkdropRing::open(ringPath, true);
    // The fake never returns from a frame that draws a preset whose name contains Stuck, so the
    // child's watchdog must end the process.
    extraEnvironment.emplace_back(QStringLiteral("QF_FAKE_PROJECTM_STALL"), QStringLiteral("Stuck"));
    start(QStringLiteral("--run-child"), QStringLiteral(QF_FAKE_PROJECTM));
    EXPECT_EQ(exitStatus(), MilkdropChild::unresponsiveStatus);
    // The report file sits at a path derived from the ring file; its first line must be the stuck
    // preset's full path.
    std::ifstream report(MilkdropChild::presetReportPath(ringPath));
    std::string preset;
    std::getline(report, preset);
    EXPECT_EQ(preset, (presets / "Stuck.milk").string());
}

TEST_F(MilkdropChildTest, LeavesOutThePresetsThatDidNotRespondBefore)
{
    std::string stuck;
    for (const char* name : {"Stuck 1.milk", "Stuck 2.milk", "Stuck 3.milk", "Stuck 4.milk", "Stuck 5.milk"}) {
        std::ofstream(presets / name) << "preset";
        // Builds a comma-separated list, for example "…/Stuck 1.milk, …/Stuck 2.milk", which the
        // settings file stores as a list of paths.
        stuck += (stuck.empty() ? "" : ", ") + (presets / name).string();
    }
    std::filesystem::create_directories(folder.path() / "config" / "tolvane");
    std::ofstream(folder.path() / "config" / "tolvane" / "QuillfernTests.conf")
        << "[General]\nMilkdropUnresponsivePresets=" << stuck << "\n";
    extraEnvironment.emplace_back(QStringLiteral("QF_FAKE_PROJECTM_STALL"), QStringLiteral("Stuck"));
    MilkdropRing::open(ringPath, true);
    start(QStringLiteral("--run-child"), QStringLiteral(QF_FAKE_PROJECTM));
    const std::string only = "loadPreset " + (presets / "Only.MILK").string() + " smooth";
    // The third frame asks for a switch: the second pick too is the one preset left.
    ASSERT_TRUE(loadedTwice(only)) << whatHappened();
    const std::vector<std::string> log = calls();
    // Exactly two loads, both of Only.MILK: none of the five listed presets is ever tried.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.starts_with("loadPreset"); }),
        2)
        << ::testing::PrintToString(log);
}

TEST_F(MilkdropChildTest, EndsWhenThePlayerDies)
{
    MilkdropRing::open(ringPath, true);
    // In --parent mode the helper starts the child itself and prints the child's process id on its
    // standard output.
    start(QStringLiteral("--parent"), QStringLiteral(QF_FAKE_PROJECTM));
    ASSERT_TRUE(process.waitForReadyRead(60000));
    const pid_t child = static_cast<pid_t>(process.readLine().trimmed().toInt());
    ASSERT_GT(child, 0);
    ASSERT_TRUE(waitUntil([&] { return !calls().empty(); }, 60000)); // the child is up
    // Kills the parent abruptly, giving it no chance to stop the child itself.
    process.kill();
    process.waitForFinished();
    // Gone, or a zombie waiting for whoever adopted it.
    const auto ended = [child] {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string pid, name, state;
        // The third field of /proc/<pid>/stat is the process state; an unreadable file means the
        // process is gone.
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    EXPECT_TRUE(waitUntil(ended, 60000));
}

} // namespace
} // namespace qf
