/*
 * Draws MilkDrop visuals in an OpenGL window: each paint passes the stereo samples newly available
 * in the shared ring to projectM and renders one frame at the window's pixel size. initializeGL
 * makes the projectM instance, sets the preset duration and switch callback, and loads a first
 * preset; until then, or if creation fails, painting and preset changes do nothing. Preset paths
 * are gathered once from the folder and can be removed later by skipPresets. A single-shot precise
 * timer, restarted after each swapped frame, paces repaints to the screen's refresh rate, and an
 * optional watchdog hears when each frame starts and ends.
 */
#include "app/engine/milkdrop/MilkdropView.h"

#include "app/engine/milkdrop/MilkdropPresetPack.h"
#include "app/engine/milkdrop/MilkdropWatchdog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>

#include <cmath>
#include <system_error>

namespace qf {

MilkdropView::MilkdropView(std::shared_ptr<MilkdropRing> ring, ProjectM api, const std::filesystem::path& presets)
    : ring_(std::move(ring)), api_(api), presets_(presetPaths(presets))
{
    setFormat(surfaceFormat());
    nextFrame_.setSingleShot(true);
    nextFrame_.setTimerType(Qt::PreciseTimer);
    // qOverload picks the argument-free update() from the overloads QPaintDeviceWindow has.
    connect(&nextFrame_, &QTimer::timeout, this, qOverload<>(&QPaintDeviceWindow::update));
}

std::vector<std::string> MilkdropView::presetPaths(const std::filesystem::path& folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    // The error_code overloads end the loop quietly on a missing or unreadable folder, keeping
    // whatever was found; an empty list makes nextPreset do nothing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (MilkdropPresetPack::isPresetName(it->path().filename().string())) {
            paths.push_back(it->path().string());
        }
    }
    return paths;
}

QSurfaceFormat MilkdropView::surfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // Thick-wave presets use wide lines, which a strict core context refuses.
    format.setOption(QSurfaceFormat::DeprecatedFunctions);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // An interval of 1 asks swaps to wait for the display, which frameShown's own pacing backs up
    // where that request is not honoured.
    format.setSwapInterval(1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    return format;
}

void MilkdropView::nextPreset()
{
    if (handle_ == nullptr || presets_.empty()) {
        return;
    }
    // Drawn uniformly over the whole list each time, so the same preset can be picked twice in a
    // row; the empty check above keeps size() - 1 from wrapping.
    std::uniform_int_distribution<std::size_t> pick(0, presets_.size() - 1);
    const std::string& preset = presets_[pick(random_)];
    api_.loadPreset(handle_, preset.c_str(), true);
    emit presetLoaded(QString::fromStdString(preset));
}

void MilkdropView::skipPresets(const QStringList& paths)
{
    // Only exact matches between the full path strings are removed.
    std::erase_if(presets_,
                  [&paths](const std::string& preset) { return paths.contains(QString::fromStdString(preset)); });
}

// projectM calls back through a plain function; the view pointer given in setSwitchCallback comes
// back here and is cast to reach the member.
void MilkdropView::switchRequested(bool, void* view)
{
    if (view != nullptr) {
        static_cast<MilkdropView*>(view)->nextPreset();
    }
}

void MilkdropView::initializeGL()
{
    handle_ = api_.create();
    if (handle_ == nullptr) {
        // handle_ stays null, so paintGL and nextPreset do nothing while the application winds
        // down.
        QCoreApplication::exit(noInstanceStatus);
        return;
    }
    api_.setPresetDuration(handle_, presetSeconds);
    api_.setSwitchCallback(handle_, &MilkdropView::switchRequested, this);
    nextPreset();
    // Each swapped frame asks for the next one once it is due: swaps that wait for the display
    // would pace the drawing by themselves, but where they do not, it would take a whole core.
    connect(this, &QOpenGLWindow::frameSwapped, this, &MilkdropView::frameShown);
}

void MilkdropView::frameShown()
{
    if (watchdog_ != nullptr) {
        watchdog_->frameEnded();
    }
    const FramePacing::Clock::time_point now = FramePacing::Clock::now();
    const QScreen* shownOn = screen();
    // Without a screen the rate passed is 0, which period() turns into a 60 Hz period.
    due_ = FramePacing::nextDue(due_, now, FramePacing::period(shownOn ? shownOn->refreshRate() : 0.0));
    // Rounding up means the timer never fires before the frame is due; a due time already passed
    // gives a zero wait.
    nextFrame_.start(std::chrono::ceil<std::chrono::milliseconds>(due_ - now));
}

void MilkdropView::paintGL()
{
    if (handle_ == nullptr) {
        return;
    }
    if (watchdog_ != nullptr) {
        watchdog_->frameStarted();
    }
    const std::vector<float> samples = ring_->since(cursor_, lagFrames);
    if (!samples.empty()) {
        // Samples come interleaved as left and right, so the frame count is half the vector's
        // length, with 2 channels.
        api_.addFloat(handle_, samples.data(), static_cast<std::uint32_t>(samples.size() / 2), 2);
    }
    // width() and height() are in device-independent units; at a ratio of 1.5 an 800 x 480 window
    // renders at 1200 x 720.
    const qreal ratio = devicePixelRatio();
    api_.setWindowSize(handle_, static_cast<std::size_t>(std::lround(width() * ratio)),
                       static_cast<std::size_t>(std::lround(height() * ratio)));
    api_.render(handle_);
}

void MilkdropView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_N:
    case Qt::Key_Space:
        nextPreset();
        return;
    case Qt::Key_F:
        if (windowStates() & Qt::WindowFullScreen) {
            showNormal();
        } else {
            showFullScreen();
        }
        return;
    case Qt::Key_Escape:
        // Escape leaves full screen first and closes only a window already shown normally.
        if (windowStates() & Qt::WindowFullScreen) {
            showNormal();
        } else {
            close();
        }
        return;
    default:
        // Other keys go to the base window's handling.
        QOpenGLWindow::keyPressEvent(event);
    }
}

} // namespace qf
