#pragma once

#include "app/engine/MilkdropRing.h"
#include "app/milkdrop/FrameCost.h"
#include "app/milkdrop/FramePacing.h"
#include "app/milkdrop/MilkdropRenderPlan.h"
#include "app/milkdrop/ProjectM.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLWindow>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qf {

class MilkdropWatchdog;

// The MilkDrop child's window: feeds the ring's audio to projectM and renders its frames, paced by
// a timer at the display's rate, or as its render plan says with software OpenGL (then into a
// smaller picture that is scaled up to the window). Every call into projectM happens here, on the
// main thread.
class MilkdropView : public QOpenGLWindow {
    Q_OBJECT

public:
    // Audio is read this far behind the newest frame, so it lines up with what is heard.
    static constexpr std::uint64_t lagFrames = 6615;
    static constexpr double presetSeconds = 20.0;
    // Exit status when projectM refuses to create an instance.
    static constexpr int noInstanceStatus = 2;

    MilkdropView(std::shared_ptr<MilkdropRing> ring, ProjectM api, const std::filesystem::path& presets);
    ~MilkdropView() override;

    // The folder's preset files (".milk" in any letter case), as full paths.
    static std::vector<std::string> presetPaths(const std::filesystem::path& folder);
    // The OpenGL format the view asks for: 3.3 core, with what older presets still use.
    static QSurfaceFormat surfaceFormat();
    // Prepares the process before its application object is made: Mesa's software rasteriser
    // draws on the thread that asks (unless the environment sets its thread count), since its
    // worker threads' hand-offs cost processor time of their own and the frames' share of a core
    // is what bounds their rate.
    static void prepareProcess();

    // Loads a preset picked at random (the current one may come again); nothing without presets.
    void nextPreset();
    // Leaves these preset files out of every pick.
    void skipPresets(const QStringList& paths);
    // Tells the watchdog when each frame starts and when its buffers have been swapped.
    void watchFrames(MilkdropWatchdog* watchdog) { watchdog_ = watchdog; }

signals:
    // The full path of the preset just loaded.
    void presetLoaded(const QString& path);

protected:
    void initializeGL() override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static void switchRequested(bool hardCut, void* view);
    // Asks for the next frame when the plan makes it due.
    void frameShown();
    // The window's size in device pixels.
    MilkdropRenderPlan::Size windowPixels() const;
    // The plan for the window as it is now and the frames' recent cost.
    MilkdropRenderPlan currentPlan() const;

    std::shared_ptr<MilkdropRing> ring_;
    ProjectM api_;
    std::vector<std::string> presets_;
    ProjectM::Handle handle_ = nullptr;
    std::uint64_t cursor_ = 0;
    std::mt19937 random_{std::random_device{}()};
    QTimer nextFrame_;
    FramePacing::Clock::time_point due_;
    std::string renderer_;
    // Where projectM draws when the plan renders smaller than the window.
    std::unique_ptr<QOpenGLFramebufferObject> picture_;
    FrameCost frameCost_;
    MilkdropWatchdog* watchdog_ = nullptr;
};

} // namespace qf
