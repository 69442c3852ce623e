#pragma once

#include "app/shell/UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkReply;

namespace qf {

// Tells the user when a newer release is out. It reads the feed named by the build's configuration
// and never downloads or installs anything: the distribution's package manager does that. Created
// unstarted; once started it checks quietly at once and then daily. "Check for Updates…" checks and
// always answers. Main thread only.
class UpdateController : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        enum class Kind { notConfigured, upToDate, available, failed };
        Kind kind;
        UpdateFeed::Release release; // when available
        QString error;               // when failed
    };
    // Shows an outcome to the user; the quiet check shows only an available release.
    using Presenter = std::function<void(const Outcome&)>;

    // The whole feed, however steadily it comes.
    static constexpr std::chrono::milliseconds feedTimeLimit{30000};

    UpdateController(QUrl feed, QString runningVersion, Presenter present, QObject* parent = nullptr,
                     std::chrono::milliseconds timeLimit = feedTimeLimit);

    void startUpdater();
    void checkForUpdates();

    // The feed of this build (empty when none is configured) and the standard dialogs.
    static QUrl configuredFeed();
    static Presenter dialogPresenter();

private:
    void check(bool userAsked);

    QUrl feed_;
    QString runningVersion_;
    Presenter present_;
    QNetworkAccessManager network_;
    std::chrono::milliseconds timeLimit_;
    QTimer daily_;
    bool started_ = false;
};

} // namespace qf
