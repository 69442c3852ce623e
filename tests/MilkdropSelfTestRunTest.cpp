#include "tests/support/EndsWithTest.h"
#include "tests/support/QuillfernRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qf::test {
namespace {

// Where Debian's projectm-data keeps its presets.
const QString distributionPresets = QStringLiteral("/usr/share/projectM/presets");

// A few of the distribution's presets, copied flat into the folder as the player keeps its pack.
int copyPresets(const QString& folder, int wanted)
{
    QDir().mkpath(folder);
    int copied = 0;
    QDirIterator presets(distributionPresets, {QStringLiteral("*.milk")}, QDir::Files, QDirIterator::Subdirectories);
    while (copied < wanted && presets.hasNext()) {
        const QString preset = presets.next();
        if (QFile::copy(preset, QDir(folder).filePath(QFileInfo(preset).fileName()))) {
            ++copied;
        }
    }
    return copied;
}

// A folder of one tagged tone and three presets, as the MilkDrop run needs.
struct MilkdropFolder {
    MilkdropFolder()
    {
        music = folder.filePath(QStringLiteral("Music"));
        tone = QDir(music).filePath(QStringLiteral("tone.flac"));
        // Long enough to play through the whole check however slow the machine.
        QDir().mkpath(music);
        made = execute(QStringLiteral("ffmpeg"),
                       {"-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=220:duration=40", "-metadata",
                        "title=Long Tone", "-metadata", "artist=Test Tones", "-metadata", "album=Tones", tone}) == 0;
        data = folder.filePath(QStringLiteral("data"));
        presets = copyPresets(presetsFolder(), 3);
    }

    QString presetsFolder() const { return data + QStringLiteral("/tolvane/Quillfern/MilkDrop Presets"); }

    QuillfernRun::Outcome run(const FixtureServer& server, const QString& platform, const QString& display = {},
                              QProcessEnvironment overrides = {}) const
    {
        if (!display.isNull()) {
            overrides.insert(QStringLiteral("DISPLAY"), display);
        }
        overrides.insert(QStringLiteral("QUILLFERN_MUSIC_FOLDER"), music);
        overrides.insert(QStringLiteral("XDG_DATA_HOME"), data);
        overrides.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        return QuillfernRun::untilLine({QStringLiteral("--selftest"), QStringLiteral("milkdrop")}, "SELFTEST ", server,
                                       overrides);
    }

    QTemporaryDir folder;
    QString music;
    QString tone;
    QString data;
    bool made = false;
    int presets = 0;
};

TEST(MilkdropSelfTestRun, TheChildDrawsFromTheRingWhileALocalFilePlays)
{
    // The child draws with OpenGL on the X display: Xvfb with Mesa's software renderer in CI.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    // The dummy audio driver of these runs opens one output at a time, and the account's song
    // staged after the library load waits with its catalog preview meanwhile: a staged preview
    // holds no output, so the local file gets it.
    const FixtureServer server;
    const MilkdropFolder folder;
    ASSERT_TRUE(folder.made);
    ASSERT_EQ(folder.presets, 3) << "no presets under " << distributionPresets.toStdString()
                                 << ": install projectm-data (scripts/setup)";
    const QuillfernRun::Outcome outcome = folder.run(server, QStringLiteral("xcb"));
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_EQ(outcome.output, outcome.line);
    EXPECT_TRUE(outcome.result.value(QLatin1String("pass")).toBool()) << outcome.explained();
    EXPECT_EQ(outcome.checkTexts(), QStringList({"the local engine plays the file", "the MilkDrop child starts",
                                                 "audio reaches the ring", "the child keeps running"}))
        << outcome.explained();
}

// The tone without its audio: its tags still list it, but nothing of it can be decoded.
bool keepOnlyTheTags(const QString& flac)
{
    QFile file(flac);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    // "fLaC", then metadata blocks of a one-byte header (the top bit marks the last) and a 24-bit length.
    qsizetype at = 4;
    bool last = false;
    while (!last && at + 4 <= bytes.size()) {
        const auto header = static_cast<unsigned char>(bytes[at]);
        const qsizetype length = (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                                 (static_cast<unsigned char>(bytes[at + 2]) << 8) |
                                 static_cast<unsigned char>(bytes[at + 3]);
        last = (header & 0x80) != 0;
        at += 4 + length;
    }
    return last && at < bytes.size() && file.resize(at);
}

// A file the library lists but nothing can be decoded from: nothing plays, so nothing reaches the ring.
TEST(MilkdropSelfTestRun, AFileThatDoesNotPlayFailsThePlayAndRingChecks)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    const FixtureServer server;
    const MilkdropFolder folder;
    ASSERT_TRUE(folder.made);
    ASSERT_EQ(folder.presets, 3);
    ASSERT_TRUE(keepOnlyTheTags(folder.tone));
    const QuillfernRun::Outcome outcome = folder.run(server, QStringLiteral("xcb"));
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    const std::map<QString, bool> checks = outcome.checks();
    EXPECT_EQ(checks.at(QStringLiteral("the local engine plays the file")), false) << outcome.explained();
    EXPECT_EQ(checks.at(QStringLiteral("audio reaches the ring")), false) << outcome.explained();
}

// Reads up to `size` bytes of a file of /proc into `buffer`: how many, or -1 when it cannot be read
// (its process has ended, say).
ssize_t readAll(const char* path, char* buffer, std::size_t size) noexcept
{
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return -1;
    }
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t read = ::read(file, buffer + filled, size - filled);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(read);
    }
    ::close(file);
    return static_cast<ssize_t>(filled);
}

// Calls `visit` with each process id that `parent`'s main thread has started (as the test and the
// application start theirs), as the kernel lists them at the moment.
template <typename Visit> void forEachChild(pid_t parent, Visit visit) noexcept
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", parent, parent);
    char list[4096];
    const ssize_t length = readAll(path, list, sizeof list - 1);
    list[std::max<ssize_t>(length, 0)] = '\0';
    for (char* at = list; *at != '\0';) {
        char* end = nullptr;
        const long child = std::strtol(at, &end, 10);
        if (end == at) {
            break;
        }
        visit(static_cast<pid_t>(child));
        at = end;
    }
}

// Ends the process if it is a MilkDrop child. The process is held by a descriptor before its
// arguments are read, so the process signalled is the one whose arguments were read, never
// another that took its number once it ended; one that cannot be read is skipped.
void endIfMilkdropChild(pid_t process) noexcept
{
    // Called through syscall(): this C library's header declares these two without C linkage.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, process, 0));
    if (handle < 0) {
        return;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/cmdline", process);
    char arguments[4096];
    const ssize_t length = readAll(path, arguments, sizeof arguments);
    static constexpr char mark[] = "--milkdrop-child";
    if (length > 0 && ::memmem(arguments, static_cast<std::size_t>(length), mark, sizeof mark - 1) != nullptr) {
        ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
    }
    ::close(handle);
}

// Ends, as soon as it appears, every MilkDrop child of the processes this test starts: the
// children of its runs' applications. Watches until it is destroyed.
class ChildEnder {
public:
    ChildEnder() : watcher_([](const std::stop_token& stop) { watch(stop); }) {}

private:
    static void watch(const std::stop_token& stop) noexcept
    {
        const timespec pause{0, 20'000'000};
        while (!stop.stop_requested()) {
            forEachChild(::getpid(), [](pid_t run) { forEachChild(run, endIfMilkdropChild); });
            ::nanosleep(&pause, nullptr);
        }
    }

    std::jthread watcher_;
};

// A child that ends on its own within the check's few seconds: it has no display to draw on, and
// so that a slow machine cannot keep it alive past the check, the test ends it as it appears.
TEST(MilkdropSelfTestRun, AChildThatEndsFailsTheKeepsRunningCheck)
{
    const FixtureServer server;
    const MilkdropFolder folder;
    ASSERT_TRUE(folder.made);
    ASSERT_EQ(folder.presets, 3);
    const ChildEnder ender;
    const QuillfernRun::Outcome outcome = folder.run(server, QStringLiteral("offscreen"), QStringLiteral(""));
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    const std::map<QString, bool> checks = outcome.checks();
    EXPECT_EQ(checks.at(QStringLiteral("the local engine plays the file")), true) << outcome.explained();
    EXPECT_EQ(checks.at(QStringLiteral("the child keeps running")), false) << outcome.explained();
}

// With no private folder for the ring (the runtime folder unset and the temporary folder's own
// place taken by a file) the child is never started.
TEST(MilkdropSelfTestRun, AChildThatCannotStartFailsTheStartCheck)
{
    const FixtureServer server;
    const MilkdropFolder folder;
    ASSERT_TRUE(folder.made);
    ASSERT_EQ(folder.presets, 3);
    const QString temporary = folder.folder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    QFile taken(QDir(temporary).filePath(QStringLiteral("quillfern-%1").arg(::geteuid())));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    QProcessEnvironment overrides;
    overrides.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    overrides.insert(QStringLiteral("TMPDIR"), temporary);
    const QuillfernRun::Outcome outcome =
        folder.run(server, QStringLiteral("offscreen"), QStringLiteral(""), overrides);
    ASSERT_FALSE(outcome.line.isEmpty()) << outcome.explained();
    EXPECT_FALSE(outcome.result.value(QLatin1String("pass")).toBool());
    const std::map<QString, bool> checks = outcome.checks();
    EXPECT_EQ(checks.at(QStringLiteral("the local engine plays the file")), true) << outcome.explained();
    EXPECT_EQ(checks.at(QStringLiteral("the MilkDrop child starts")), false) << outcome.explained();
}

} // namespace
} // namespace qf::test
