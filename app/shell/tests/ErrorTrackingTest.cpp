/*
 * Tests the crash-reporting chain. It covers reading the token and host from build entries,
 * recognising test runs, and a signal handler that writes a report file in a forked child. It also
 * covers PendingReports parsing, sending, keeping and pruning those files. A local HTTP server
 * records what is posted, and ErrorTracking::start must send nothing until sendPendingReports is
 * called.
 */
#include "app/shell/ErrorTracking.h"
#include "app/shell/CrashHandler.h"
#include "app/shell/PendingReports.h"
#include "tests/support/EndlessServer.h"
#include "tests/support/EndsWithTest.h"

#include <httplib.h>

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

namespace qf {
namespace {

namespace fs = std::filesystem;

TEST(ErrorTracking, ProjectTokenIsTrimmedAndPlaceholdersDisableIt)
{
    // Blank entries, the REPLACE_ME placeholder with any surrounding whitespace, and anything
    // starting with "$(" once trimmed all disable tracking. The placeholder match is
    // case-sensitive, and "$(" counts only at the start.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"REPLACE_ME", std::nullopt},
        {"  REPLACE_ME\n", std::nullopt},
        {"$(ERROR_REPORTING_TOKEN)", std::nullopt},
        {" $(TOKEN", std::nullopt},
        {"phc_abc123", "phc_abc123"},
        {"  phc_abc123 \n", "phc_abc123"},
        {"replace_me", "replace_me"},
        {"a$(b)", "a$(b)"},
    };
    for (const auto& [entry, expected] : cases) {
        EXPECT_EQ(ErrorTracking::projectToken(entry), expected) << '"' << entry << '"';
    }
}

TEST(ErrorTracking, HostFallsBackToTheDefaultOnlyForBlankOrUnexpandedEntries)
{
    // Unlike the token, REPLACE_ME is kept as a host; only blank and "$(" entries fall back to the
    // default.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", std::string(ErrorTracking::defaultHost)},
        {"  \n", std::string(ErrorTracking::defaultHost)},
        {"$(INGEST_HOST)", std::string(ErrorTracking::defaultHost)},
        {" https://errors.example.org/ingest ", "https://errors.example.org/ingest"},
        {"REPLACE_ME", "REPLACE_ME"},
    };
    for (const auto& [entry, expected] : cases) {
        EXPECT_EQ(ErrorTracking::host(entry), expected) << '"' << entry << '"';
    }
}

TEST(ErrorTracking, TestHarnessIsRecognisedByEnvironmentOrArgument)
{
    // Environment probes: none sees no variables, and only(v) sees just v.
    const auto none = [](const char*) { return false; };
    const auto only = [](std::string variable) { return [variable](const char* name) { return variable == name; }; };
    for (const char* variable :
         {"XCTestConfigurationFilePath", "XCTestBundlePath", "XCTestSessionIdentifier", "QUILLFERN_TEST_RUN"}) {
        EXPECT_TRUE(ErrorTracking::isTestRun(only(variable), {"quillfern"})) << variable;
    }
    EXPECT_FALSE(ErrorTracking::isTestRun(only("XCTestOther"), {"quillfern"}));
    // An argument ending in the lowercase ".xctest" marks a test run; another case does not, and
    // neither does a self-test launch.
    EXPECT_TRUE(ErrorTracking::isTestRun(none, {"quillfern", "/tmp/Runner.xctest"}));
    EXPECT_FALSE(ErrorTracking::isTestRun(none, {"quillfern", "/tmp/Runner.XCTest"}));
    EXPECT_FALSE(ErrorTracking::isTestRun(none, {"quillfern", "--selftest", "queue"}));

    // Sets the variable for the whole test process, so the form without arguments reads the real
    // environment.
    setenv("QUILLFERN_TEST_RUN", "1", 1);
    EXPECT_TRUE(ErrorTracking::isTestRun());
}

// Dies of the signal in a child process and returns how it ended.
int crashChild(const fs::path& folder, int signal)
{
    // Taken before fork, because in the child getpid would return the child's own id.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        test::endWithParent(parent);
        if (!CrashHandler::install(folder, "1.2.3")) {
            // Exit codes 3 and 4 tell a failed install apart from a signal that did not end the
            // process; the caller expects neither, only death by the signal.
            _exit(3);
        }
        raise(signal);
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

std::string readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(CrashHandler, FatalSignalLeavesAReportAndStillEndsTheProcess)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"}, {SIGFPE, "SIGFPE"}};
    for (const auto& [signal, name] : cases) {
        QTemporaryDir dir;
        // The report folder does not exist yet and has a space in its name.
        const fs::path folder = fs::path(dir.path().toStdString()) / "reports with space";
        const auto before = std::time(nullptr);
        const int status = crashChild(folder, signal);
        ASSERT_TRUE(WIFSIGNALED(status)) << name;
        EXPECT_EQ(WTERMSIG(status), signal);

        const auto reports = PendingReports::list(folder);
        ASSERT_EQ(reports.size(), 1u) << name;
        const auto report = PendingReports::parse(readFile(reports.front()));
        ASSERT_TRUE(report.has_value()) << readFile(reports.front());
        EXPECT_EQ(report->signal, signal);
        EXPECT_EQ(report->signalName, name);
        EXPECT_EQ(report->version, "1.2.3");
        // The report time must fall between the moment before the fork and the moment after the
        // child ends, counted in Unix seconds.
        EXPECT_GE(report->time, before);
        EXPECT_LE(report->time, std::time(nullptr));
    }
}

TEST(PendingReports, MalformedReportsAreRefused)
{
    // Each text lacks something a report needs: the third line, a numeric signal, a name after the
    // signal number, a final newline, or an all-digit time.
    for (const char* text : {"", "signal 6 SIGABRT\ntime 5\n", "signal x SIGABRT\ntime 5\nversion 1\n",
                             "signal 6 SIGABRT\ntime 5\nversion 1", "signal 6\ntime 5\nversion 1\n",
                             "signal 6 SIGABRT\ntime 5z\nversion 1\n", "garbage\n"}) {
        EXPECT_FALSE(PendingReports::parse(text).has_value()) << text;
    }
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class ReportServer {
public:
    explicit ReportServer(int status)
    {
        server_.Post("/ingest/crash", [this, status](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard lock(mutex_);
            bodies_.push_back(request.body);
            response.status = status;
        });
        // Binds to any free loopback port before listening, so endpoint() is known right away.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the listener thread, so a send made right after construction finds the server
        // up.
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~ReportServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ingest/crash"; }
    std::vector<std::string> bodies()
    {
        const std::lock_guard lock(mutex_);
        return bodies_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> bodies_;
    int port_ = 0;
};

TEST(PendingReports, AcceptedReportsAreDeletedRejectedOnesKept)
{
    for (const int status : {200, 500}) {
        QTemporaryDir dir;
        const fs::path folder = dir.path().toStdString();
        // One valid report, one report that cannot be parsed, and a file not named as a report.
        writeFile(folder / "crash-1-10.report", "signal 11 SIGSEGV\ntime 1700000000\nversion 0.1.0\n");
        writeFile(folder / "crash-2-10.report", "not a report");
        writeFile(folder / "notes.txt", "unrelated");

        ReportServer server(status);
        const int accepted = QCoro::waitFor(PendingReports::send(folder, server.endpoint(), "phc_token"));

        const auto bodies = server.bodies();
        // Only the valid report is posted, whatever status the server returns.
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_NE(bodies[0].find("\"token\":\"phc_token\""), std::string::npos) << bodies[0];
        EXPECT_NE(bodies[0].find("\"signal\":11"), std::string::npos) << bodies[0];
        // The unparsable report is deleted in both cases, and the unrelated file is never touched.
        EXPECT_FALSE(fs::exists(folder / "crash-2-10.report"));
        EXPECT_TRUE(fs::exists(folder / "notes.txt"));
        EXPECT_EQ(accepted, status == 200 ? 1 : 0);
        // A 500 leaves the valid report for a later send, and a 200 removes it.
        EXPECT_EQ(fs::exists(folder / "crash-1-10.report"), status != 200);
    }
}

TEST(PendingReports, UnreachableEndpointKeepsReportsAndPruneKeepsTheNewest)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 4; ++i) {
        const auto path = folder / ("crash-" + std::to_string(i) + "-1.report");
        writeFile(path, "signal 6 SIGABRT\ntime 1\nversion 1\n");
        // Ages of 10, 9, 8 and 7 hours, so crash-3 is the newest.
        fs::last_write_time(path, now - std::chrono::hours(10 - i));
    }
    // Nothing is expected to answer on port 1 of the loopback address, so sending there accepts no
    // report and removes nothing.
    EXPECT_EQ(QCoro::waitFor(PendingReports::send(folder, "http://127.0.0.1:1/ingest", "t")), 0);
    EXPECT_EQ(PendingReports::list(folder).size(), 4u);
    // An answer that comes a byte at a time ends the sending at its time limit, all reports kept.
    EXPECT_TRUE(test::EndlessServer::closesAtItsDeadline(1, [&](const std::vector<test::EndlessServer*>& servers,
                                                                std::chrono::milliseconds deadline) {
        EXPECT_EQ(QCoro::waitFor(PendingReports::send(folder, servers[0]->url("/ingest").toStdString(), "t", deadline)),
                  0);
        EXPECT_EQ(PendingReports::list(folder).size(), 4u);
    }));

    // Keeps the two most recently written reports, and list returns crash-2 before crash-3.
    PendingReports::prune(folder, 2);
    const auto kept = PendingReports::list(folder);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].filename(), "crash-2-1.report");
    EXPECT_EQ(kept[1].filename(), "crash-3-1.report");
}

TEST(ErrorTracking, StartingSendsNothingUntilTheInstanceOwnerAsks)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path report = folder / "crash-1-10.report";
    writeFile(report, "signal 11 SIGSEGV\ntime 1700000000\nversion 0.1.0\n");
    ReportServer server(200);
    // Shared by both halves of the test: the forked start and the later send in this process.
    const ErrorTracking::Client client{folder, server.endpoint(), "phc_token"};

    // A launch that only hands over to the running one starts error tracking and ends.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        test::endWithParent(parent);
        ErrorTracking::start(client);
        // Gives any send that start began a second to reach the server before the child exits.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The server thread runs in this process, so its record shows whether the child posted
    // anything.
    EXPECT_TRUE(server.bodies().empty());
    EXPECT_TRUE(fs::exists(report));

    ErrorTracking::sendPendingReports(client);
    // Sending runs asynchronously, so this waits up to 60 seconds for the accepted report to be
    // deleted.
    EXPECT_TRUE(QTest::qWaitFor([&report] { return !fs::exists(report); }, 60000));
    EXPECT_EQ(server.bodies().size(), 1u);
}

} // namespace
} // namespace qf
