#pragma once

#include "app/milkdrop/MilkdropToggle.h"
#include "app/store/TaskHandle.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;

namespace qf {

class AppStore;

// Starts and stops the MilkDrop visualizer: checks for projectM and the presets (offering the
// preset pack once), creates the shared ring, runs this program again as the MilkDrop child, hands
// the ring to the sample tap while the child runs, and stops it when playback leaves local files.
// Talks to the user through the store's notices and one confirmation. Main thread only.
class MilkdropController : public QObject, public MilkdropToggle {
    Q_OBJECT

public:
    // What the controller finds outside itself; tests put stand-ins in.
    struct Environment {
        std::function<std::optional<std::filesystem::path>()> libraryURL;
        std::filesystem::path presetsURL;
        std::function<std::optional<std::filesystem::path>()> ringPath;
        // The program the child runs; empty when it cannot be found.
        std::function<QString()> executable;
        std::function<std::optional<QUrl>()> packURL;
        std::function<bool()> confirmDownload;

        static Environment standard();
    };

    static MilkdropController& shared();
    explicit MilkdropController(Environment environment, QObject* parent = nullptr);
    ~MilkdropController() override;

    void toggle(AppStore& store) override;
    // Ends the child without waiting for it and takes the ring out of the tap.
    void stop();

    // The running child, if any.
    QProcess* child() const { return child_; }
    bool isRunning() const;
    bool isDownloading() const { return downloading_; }
    // The start in progress (or the last one), for those who wait for its outcome.
    const std::optional<TaskHandle>& startTask() const { return startTask_; }

    static constexpr const char* presetStalledNotice = "MilkDrop stopped: a preset did not respond.";

    // The user's presets folder.
    static std::filesystem::path presetsURL();
    // The projectM library beside this program or in its private library folder, when it is there.
    static std::optional<std::filesystem::path> libraryURL();
    // Whether the presets folder holds a preset; looked at on a background thread.
    QCoro::Task<bool> hasPresets() const;

    // The confirmation before the pack is downloaded; true for "Download".
    static bool confirmDownload();
    // That confirmation, not yet shown, its texts in lines of a readable width.
    static std::unique_ptr<QMessageBox> downloadAlert();
    static constexpr int alertTextWidth = 400;

private:
    QCoro::Task<> start(QPointer<AppStore> store);
    void childEnded();
    // Remembers the preset named in the child's report, so no later child loads it, and says so.
    void presetDidNotRespond(const std::filesystem::path& report);
    void watch(AppStore& store);

    Environment environment_;
    QNetworkAccessManager network_;
    QPointer<QProcess> child_;
    // The store of the last start, which hears how its child ended.
    QPointer<AppStore> store_;
    bool downloading_ = false;
    bool watching_ = false;
    std::optional<TaskHandle> startTask_;
};

} // namespace qf
