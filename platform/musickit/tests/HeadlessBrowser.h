#pragma once

#include "tests/support/EndsWithTest.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <chrono>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace qf::test {

// Debian's chromium, headless with a profile of its own, stands in for the user's browser.
class HeadlessBrowser {
public:
    explicit HeadlessBrowser(QString profile) : profile(std::move(profile))
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A process group of its own, so that its helper processes can be waited for.
        endsWithTest(process, [] { ::setpgid(0, 0); });
    }

    ~HeadlessBrowser()
    {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        const pid_t group = static_cast<pid_t>(process.processId());
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(30000);
        }
        // The browser's helpers end shortly after it; the profile folder is removed only once
        // none of them can still write there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::kill(-group, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool open(const QUrl& url)
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty()) {
            return false;
        }
        process.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                 "--user-data-dir=" + profile, url.toString()});
        return process.waitForStarted(60000);
    }

    QByteArray output() { return process.readAll(); }

private:
    QString profile;
    QProcess process;
};

} // namespace qf::test
