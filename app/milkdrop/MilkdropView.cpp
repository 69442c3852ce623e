/*
 * Renders projectM into a Qt OpenGL window, fed by audio from the shared ring. initializeGL
 * creates the projectM instance, records GL_RENDERER, sets preset timing and the switch callback,
 * and loads a first preset. Each paintGL feeds the newly arrived samples and renders either
 * straight into the window or into a smaller framebuffer that is scaled up. frameSwapped then
 * drives frameShown, which records processor time and arms a single-shot timer for the next
 * update. The plan is recomputed every frame from window pixels, refresh rate and measured cost,
 * so resizing the window or moving it to another screen changes it.
 */
#include "app/milkdrop/MilkdropView.h"

#include "app/milkdrop/MilkdropPresetPack.h"
#include "app/milkdrop/MilkdropWatchdog.h"
#include "core/ProcessTime.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QOpenGLFunctions>
#include <QScreen>

#include <chrono>
#include <cmath>
#include <system_error>

namespace qf {

MilkdropView::MilkdropView(std::shared_ptr<MilkdropRing> ring, ProjectM api, const std::filesystem::path& presets)
    : ring_(std::move(ring)), api_(api), presets_(presetPaths(presets))
{
    // Set in the constructor because the format only takes effect when the native window is
    // created.
    setFormat(surfaceFormat());
    // Single-shot and precise, so each shown frame arms exactly one update at its due time.
    nextFrame_.setSingleShot(true);
    nextFrame_.setTimerType(Qt::PreciseTimer);
    connect(&nextFrame_, &QTimer::timeout, this, qOverload<>(&QPaintDeviceWindow::update));
}

MilkdropView::~MilkdropView()
{
    // The picture's framebuffer belongs to this window's context.
    makeCurrent();
    // Released here, between makeCurrent and doneCurrent, because member destruction after this
    // body would run with no context current.
    picture_.reset();
    doneCurrent();
}

std::vector<std::string> MilkdropView::presetPaths(const std::filesystem::path& folder)
{
    std::vector<std::string> paths;
    std::error_code error;
    // A missing folder yields an empty list. Unlike hasPresets, there is no regular-file check
    // here.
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
    format.setSwapInterval(1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    return format;
}

void MilkdropView::prepareProcess()
{
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS")) {
        // A value already set in the environment is left as is.
        qputenv("LP_NUM_THREADS", "0");
    }
}

void MilkdropView::nextPreset()
{
    // Does nothing before an instance exists (or after creating one failed), and nothing when
    // there are no presets.
    if (handle_ == nullptr || presets_.empty()) {
        return;
    }
    // The list is known to be non-empty here, so size() - 1 cannot wrap around; with three presets
    // the pick is 0, 1 or 2.
    std::uniform_int_distribution<std::size_t> pick(0, presets_.size() - 1);
    const std::string& preset = presets_[pick(random_)];
    api_.loadPreset(handle_, preset.c_str(), true);
    emit presetLoaded(QString::fromStdString(preset));
}

void MilkdropView::skipPresets(const QStringList& paths)
{
    // Matches are exact string comparisons against the full paths that presetPaths produced.
    std::erase_if(presets_,
                  [&paths](const std::string& preset) { return paths.contains(QString::fromStdString(preset)); });
}

// A static trampoline for projectM's C callback, with the view passed as user data; hardCut is
// ignored, and every request loads a random preset.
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
        // Exits the event loop with status 2, so the parent can tell that projectM made no
        // instance.
        QCoreApplication::exit(noInstanceStatus);
        return;
    }
    const auto* renderer = reinterpret_cast<const char*>(context()->functions()->glGetString(GL_RENDERER));
    // A null renderer string becomes empty, which isSoftwareRenderer treats as hardware.
    renderer_ = renderer != nullptr ? renderer : "";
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
    frameCost_.frameShown(std::chrono::duration_cast<FramePacing::Clock::duration>(ProcessTime::used()));
    const FramePacing::Clock::time_point now = FramePacing::Clock::now();
    due_ = FramePacing::nextDue(due_, now, currentPlan().interval);
    // Rounded up so the timer never fires early: 16.2 ms until due arms 17 ms.
    nextFrame_.start(std::chrono::ceil<std::chrono::milliseconds>(due_ - now));
}

MilkdropRenderPlan::Size MilkdropView::windowPixels() const
{
    const qreal ratio = devicePixelRatio();
    // Logical size times the device pixel ratio: 800x600 at ratio 1.5 gives 1200x900.
    return {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))};
}

MilkdropRenderPlan MilkdropView::currentPlan() const
{
    const QScreen* shownOn = screen();
    return MilkdropRenderPlan::choose(
        renderer_, windowPixels(), FramePacing::period(shownOn ? shownOn->refreshRate() : 0.0), frameCost_.average());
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
        // The samples are interleaved stereo, so the frame count is half their number.
        api_.addFloat(handle_, samples.data(), static_cast<std::uint32_t>(samples.size() / 2), 2);
    }
    const MilkdropRenderPlan::Size window = windowPixels();
    const MilkdropRenderPlan::Size planned = currentPlan().renderSize;
    const QSize size(planned.width, planned.height);
    // The framebuffer is freed when the plan matches the window, and is recreated only when the
    // planned size changes.
    if (planned == window) {
        picture_.reset();
    } else if (!picture_ || picture_->size() != size) {
        picture_ = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
    }
    // Without a smaller picture (not planned, or the driver made none) projectM draws into the window.
    if (!picture_ || !picture_->bind()) {
        api_.setWindowSize(handle_, static_cast<std::size_t>(window.width), static_cast<std::size_t>(window.height));
        api_.render(handle_);
        return;
    }
    api_.setWindowSize(handle_, static_cast<std::size_t>(size.width()), static_cast<std::size_t>(size.height()));
    api_.render(handle_);
    // Scales the picture onto the window's default framebuffer with linear filtering, then makes
    // the window the draw target again.
    QOpenGLFramebufferObject::blitFramebuffer(nullptr, QRect(0, 0, window.width, window.height), picture_.get(),
                                              QRect(QPoint(), size), GL_COLOR_BUFFER_BIT, GL_LINEAR);
    QOpenGLFramebufferObject::bindDefault();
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
        // Escape first leaves full screen, and closes the window only from normal state.
        if (windowStates() & Qt::WindowFullScreen) {
            showNormal();
        } else {
            close();
        }
        return;
    default:
        QOpenGLWindow::keyPressEvent(event);
    }
}

} // namespace qf
