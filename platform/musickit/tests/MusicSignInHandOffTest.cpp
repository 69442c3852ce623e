/*
 * Tests MusicSignInHandOff, which writes a small HTML file that sends the browser on to the
 * sign-in page. It picks the first candidate folder that is the user's own and closed to group and
 * others, creating a missing one with mode 0700. The file is written 0600 and is deleted by
 * remove() or by destruction. When no folder qualifies, it throws an Error that gives each
 * folder's reason. The last test runs a whole sign-in through MusicAuthorization with a python
 * script as the browser while a background thread scans every process's command line for the
 * page's port or secret. It checks that the browser saw only a file path, that the real token
 * arrived, and that the scanning thread got nothing.
 */
#include "platform/musickit/MusicSignInHandOff.h"

#include "platform/musickit/MusicAuthorization.h"
#include "platform/musickit/MusicTokens.h"
#include "platform/musickit/tests/OwnTokensFolder.h"
#include "tests/support/Await.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Returns the permission bits, including setuid, setgid and sticky (07777). A path that cannot be
// stat'ed reads as 0.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

TEST(MusicSignInHandOffTest, TheForwardingFileIsTheUsersAloneAndLeadsToThePage)
{
    QTemporaryDir base;
    const QString open = base.path() + "/open";
    const QString missing = base.path() + "/made/for/it";
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
    const QUrl page(QStringLiteral("http://127.0.0.1:40123/c2VjcmV0LXNlY3JldA/"));

    std::optional<MusicSignInHandOff> handOff;
    // An empty entry and the 0755 folder are passed over; the missing folder is created and used.
    handOff.emplace(page, QStringList{QString(), open, missing});
    const QString path = handOff->filePath();
    EXPECT_TRUE(path.startsWith(missing + "/")) << "a folder others may enter is passed over";
    EXPECT_EQ(modeOf(missing), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(handOff->fileUrl(), QUrl::fromLocalFile(path));
    // The file's own address does not carry the page's path.
    EXPECT_FALSE(handOff->fileUrl().toString().contains("c2VjcmV0"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // The file redirects in two ways: a meta refresh and a script location.replace.
    EXPECT_TRUE(
        html.contains(R"(<meta http-equiv="refresh" content="0; url=http://127.0.0.1:40123/c2VjcmV0LXNlY3JldA/">)"));
    EXPECT_TRUE(html.contains(R"(location.replace("http://127.0.0.1:40123/c2VjcmV0LXNlY3JldA/");)"));

    handOff->remove();
    EXPECT_FALSE(QFile::exists(path));
    // A second hand-off goes under another name.
    handOff.emplace(page, QStringList{missing});
    EXPECT_NE(handOff->filePath(), path);
    const QString second = handOff->filePath();
    handOff.reset();
    EXPECT_FALSE(QFile::exists(second)) << "removed when it goes";
}

// Whoever may write in the folder could swap the page the browser opens: the folder must be the
// user's own, closed to the group and to everyone else.
TEST(MusicSignInHandOffTest, NoPrivateFolderIsAnErrorThatSaysWhy)
{
    QTemporaryDir base;
    const QString open = base.path() + "/open";
    ASSERT_TRUE(QDir().mkdir(open));
    // 0701 lets others enter the folder, and the next folder's 0770 opens it to the group; neither
    // counts as private.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0701), 0);
    const QString shared = base.path() + "/shared";
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0770), 0);
    QStringList folders{open, shared};
    // Only root can give a folder away.
    const QString foreign = base.path() + "/foreign";
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0700), 0);
        // The folder is given to uid and gid 65534, so it belongs to another user.
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        folders.append(foreign);
    }
    QFile plain(base.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString link = base.path() + "/link";
    // A symlink to a folder is refused, as the error text below requires.
    ASSERT_TRUE(QFile::link(base.path(), link));
    try {
        MusicSignInHandOff(QUrl("http://127.0.0.1:1/s/"), folders + QStringList{plain.fileName() + "/under", link});
        // Reaching FAIL means a forwarding file was written despite every candidate being unfit.
        FAIL() << "written";
    } catch (const MusicSignInHandOff::Error& error) {
        const QString text = QString::fromStdString(error.what());
        EXPECT_TRUE(text.contains("others may enter " + open)) << error.what();
        EXPECT_TRUE(text.contains("others may enter " + shared)) << error.what();
        if (::geteuid() == 0) {
            EXPECT_TRUE(text.contains(foreign + " belongs to another user")) << error.what();
        }
        EXPECT_TRUE(text.contains(plain.fileName() + "/under cannot be opened")) << error.what();
        EXPECT_TRUE(text.contains(link + " cannot be opened")) << error.what();
    }
    // Nothing was written into any of the rejected folders.
    for (const QString& folder : folders) {
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 0) << folder.toStdString();
    }
}

// A raw HTTP exchange on the loopback, as another local user's tool would make it; empty when
// nothing answers.
std::string rawExchange(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {};
    }
    // The 10 s send and receive timeouts keep a stalled server from hanging the test.
    timeval patience{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof(patience));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // The answer is read only if the whole request went out in one send.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        ssize_t count = 0;
        // Reading stops when the peer closes, on error, or at the timeout, and whatever arrived so
        // far is returned.
        while ((count = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) {
            answer.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    return answer;
}

bool answered(const std::string& answer, int status)
{
    // rfind at position 0 is a prefix test; for example, "HTTP/1.1 204 No Content" matches status
    // 204.
    return answer.rfind("HTTP/1.1 " + std::to_string(status), 0) == 0;
}

// Another local user during the sign-in: reads every process's command line, as ps shows it to
// anyone, and fetches whatever names the sign-in's port; with the page it takes the page secret and
// posts a token of its own from the page's origin. Once it has looked at the command line of the
// process that names browser, and tried all it found, it leaves the file ready.
class ArgvAttacker {
public:
    // The thread starts at once and keeps scanning until stop_ is set.
    ArgvAttacker(int port, std::string secret, std::string browser, QString ready)
        : port_(port), secret_(std::move(secret)), browser_(std::move(browser)), ready_(std::move(ready))
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                scan();
            }
        });
    }

    // Stopping joins the thread before the members it uses are destroyed.
    ~ArgvAttacker() { stop(); }

    void stop()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Only sawTheBrowser is atomic. The other counters and the address set are written by the
    // scanning thread and may be read only after stop() has joined it.
    std::atomic<bool> sawTheBrowser{false};
    int secretsSeen = 0;
    std::set<std::string> addressesFound;
    int pagesFetched = 0;
    int tokensAccepted = 0;

private:
    void scan()
    {
        // Matches any loopback host form followed by the sign-in's port, with an optional path.
        const std::regex address("(?:127\\.0\\.0\\.1|localhost|\\[::1\\]):" + std::to_string(port_) +
                                 "(/[^\\s\"'<>]*)?");
        bool sawBrowser = false;
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            std::ifstream file("/proc/" + pid.toStdString() + "/cmdline", std::ios::binary);
            std::stringstream read;
            read << file.rdbuf();
            std::string line = read.str();
            // Arguments in cmdline are separated by NUL bytes; turning them into spaces lets a
            // single search span the whole line.
            std::replace(line.begin(), line.end(), '\0', ' ');
            if (line.find(browser_) != std::string::npos) {
                sawBrowser = true;
            }
            if (line.find(secret_) != std::string::npos) {
                ++secretsSeen;
            }
            for (std::sregex_iterator match(line.begin(), line.end(), address), end; match != end; ++match) {
                // A match without a path counts as "/". Each distinct path is tried only once,
                // because insert reports whether it is new.
                const std::string path = (*match)[1].matched ? (*match)[1].str() : "/";
                if (addressesFound.insert(path).second) {
                    attack(path);
                }
            }
        }
        // The ready file is made only after a full pass that saw the browser's script, so every
        // address found on that pass has been tried before the browser is released.
        if (sawBrowser && !sawTheBrowser) {
            sawTheBrowser = true;
            QFile(ready_).open(QIODevice::WriteOnly);
        }
    }

    void attack(const std::string& path)
    {
        // Fetches the found path as another user would. Only a 200 page is searched for the page
        // secret in its meta tag.
        const std::string page = rawExchange(port_, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        if (!answered(page, 200)) {
            return;
        }
        ++pagesFetched;
        std::smatch pageSecret;
        if (!std::regex_search(page, pageSecret, std::regex(R"re(quillfern-page-secret" content="([^"]+)")re"))) {
            return;
        }
        const std::string body =
            R"({"musicUserToken": "attackers-token", "pageSecret": ")" + pageSecret[1].str() + R"("})";
        const std::string origin = "http://127.0.0.1:" + std::to_string(port_);
        // The POST goes to path + "token" with this thread's own token and the page's own origin;
        // a 204 answer counts as accepted.
        const std::string post =
            "POST " + path + "token HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + origin +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        if (answered(rawExchange(port_, post), 204)) {
            ++tokensAccepted;
        }
    }

    int port_;
    std::string secret_;
    std::string browser_;
    QString ready_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The user's browser, as far as the sign-in needs one: it writes down how it was started, then
// reads the file it was given, follows it to the page and answers as the page's script would.
constexpr const char* standInBrowser = R"py(import json, os, re, sys, time, urllib.parse, urllib.request
record = {"argv": sys.argv}
# The other user has seen this command line before the page is fetched.
deadline = time.monotonic() + 60
while not os.path.exists(os.environ["STAND_IN_GO"]) and time.monotonic() < deadline:
    time.sleep(0.005)
path = urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path)
record["fileMode"] = os.stat(path).st_mode & 0o7777
record["folderMode"] = os.stat(os.path.dirname(path)).st_mode & 0o7777
with open(path) as forwarding:
    address = re.search(r'url=([^"]+)"', forwarding.read()).group(1)
page = urllib.request.urlopen(address, timeout=60).read().decode()
record["fileLeftAfterFetch"] = os.path.exists(path)
secret = re.search(r'name="quillfern-page-secret" content="([^"]+)"', page).group(1)
origin = "/".join(address.split("/")[:3])
body = json.dumps({"musicUserToken": "user-token-of-the-victim", "pageSecret": secret}).encode()
post = urllib.request.Request(address + "token", data=body, method="POST",
                              headers={"Origin": origin, "Content-Type": "application/json"})
record["tokenStatus"] = urllib.request.urlopen(post, timeout=60).status
with open(os.environ["STAND_IN_RECORD"], "w") as out:
    json.dump(record, out)
)py";

// Whether a user other than this process's may open path for reading; none when this process
// cannot take another user's identity.
std::optional<bool> nobodyCanRead(const QString& path)
{
    // Without root this process cannot take another identity, so no answer is given.
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    const QByteArray encoded = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is set before the user, since after setuid the process could no longer change
        // its group. Exit code 2 marks a failed switch, 0 an opened file, and 1 a refusal.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        const int fd = ::open(encoded.constData(), O_RDONLY);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    // A failed fork or wait, an abnormal exit, or the code 2 all give no answer.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) {
        return std::nullopt;
    }
    return WEXITSTATUS(status) == 0;
}

std::vector<QString> loggedMessages;
// Qt may call the handler from whichever thread logs, so pushes are serialized.
std::mutex loggedMutex;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(loggedMutex);
    loggedMessages.push_back(message);
}

TEST(MusicSignInHandOffTest, NoOtherLocalUserCanTakeTheSignInFromTheBrowsersCommandLine)
{
    // A python3 in /usr/bin is preferred, then one found on PATH.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) {
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    }
    if (python.isEmpty()) {
        GTEST_SKIP() << "no python3 for the stand-in browser";
    }
    QTemporaryDir config;
    QTemporaryDir runtime;
    QTemporaryDir work;
    test::useOwnTokensFolder(config);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("QUILLFERN_DEVELOPER_TOKEN", "dev");
    MusicTokens::reload();
    const QString script = work.filePath("browser.py");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(standInBrowser);
    }

    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables tell the script where to write its record and which file to wait for before
    // fetching.
    environment.insert("STAND_IN_RECORD", work.filePath("record.json"));
    environment.insert("STAND_IN_GO", work.filePath("go"));
    browser.setProcessEnvironment(environment);
    QUrl given;
    std::optional<bool> othersCouldRead;
    std::unique_ptr<ArgvAttacker> attacker;
    QUrl page;
    // The opener records the file address and checks, before the browser starts, whether another
    // user could read the file. It then starts python with the address and reports whether the
    // process started within 60 s.
    MusicAuthorization::setSignIn({[&](const QUrl& url) {
                                       given = url;
                                       othersCouldRead = nobodyCanRead(url.toLocalFile());
                                       browser.start(python, {script, url.toString()});
                                       return browser.waitForStarted(60000);
                                   },
                                   3min, std::nullopt});
    loggedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    const MusicAuthorization::Status status =
        test::await(MusicAuthorization::request([&](const MusicAuthorization::SignInProgress& shown) {
            page = shown.pageUrl;
            // Watching from before the browser starts until the sign-in ends.
            if (!attacker) {
                attacker = std::make_unique<ArgvAttacker>(page.port(), page.path().section('/', 1, 1).toStdString(),
                                                          script.toStdString(), work.filePath("go"));
            }
        }));
    ASSERT_TRUE(attacker);
    // Stopping first makes the plain counters safe to read.
    attacker->stop();
    EXPECT_TRUE(attacker->sawTheBrowser);
    qInstallMessageHandler(previous);
    // Waiting for the script to exit ensures its record file is complete.
    ASSERT_TRUE(browser.state() == QProcess::NotRunning || browser.waitForFinished(60000));

    // The browser's sign-in went through, with its token.
    EXPECT_EQ(status, MusicAuthorization::Status::authorized);
    EXPECT_EQ(MusicTokens::current(), (MusicTokens{"dev", "user-token-of-the-victim"}));
    EXPECT_EQ(attacker->tokensAccepted, 0);
    EXPECT_EQ(attacker->pagesFetched, 0);
    EXPECT_EQ(attacker->secretsSeen, 0);
    // On failure the message shows the first address that was found.
    EXPECT_TRUE(attacker->addressesFound.empty()) << *attacker->addressesFound.begin();

    QFile recorded(work.filePath("record.json"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(recorded.readAll()).object();
    const QString argv = QJsonDocument(record.value("argv").toArray()).toJson();
    const QString secret = page.path().section('/', 1, 1);
    // The page secret is at least 40 characters long.
    ASSERT_GE(secret.size(), 40);
    EXPECT_FALSE(argv.contains(secret)) << argv.toStdString();
    EXPECT_FALSE(argv.contains(QStringLiteral(":%1").arg(page.port()))) << argv.toStdString();
    EXPECT_TRUE(given.isLocalFile());
    EXPECT_EQ(record.value("fileMode").toInt(), 0600);
    EXPECT_EQ(record.value("folderMode").toInt(), 0700);
    // The forwarding file was already gone once the page had been fetched.
    EXPECT_FALSE(record.value("fileLeftAfterFetch").toBool());
    EXPECT_EQ(record.value("tokenStatus").toInt(), 204);
    EXPECT_FALSE(QFile::exists(given.toLocalFile()));
    // This is checked only when running as root let the check be made.
    if (othersCouldRead) {
        EXPECT_FALSE(*othersCouldRead);
    }
    // No log line carries the page secret.
    for (const QString& message : loggedMessages) {
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
}

} // namespace
} // namespace qf
