/*
 * Draws the page's small visualizer from the audio tap. On each frame of a 16 ms timer it reads
 * recent samples, steps the analyser with the injected clock and, in scope mode, turns a second
 * window into oscilloscope rows, then repaints only what changed. Clicks, plain Space or Return
 * and a screen reader's press all go through switchMode. Only updateLink starts the timer: on play
 * changes, on showing, on the window's expose events and from tick once the bars have fallen.
 */
#include "app/ui/nowplaying/SpectrumView.h"

#include "app/engine/VisTap.h"
#include "app/ui/frame/Theme.h"
#include "core/WinampVis.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace qf {
namespace {

const QString spectrumLabel = QStringLiteral("Spectrum, reacting to the audio");
const QString scopeLabel = QStringLiteral("Oscilloscope, reacting to the audio");

// Only a key with no modifier other than the keypad flag counts, so keypad Enter switches but
// Shift+Space does not.
bool switchesMode(const QKeyEvent& key)
{
    const bool plain = !(key.modifiers() & ~Qt::KeypadModifier);
    return plain && (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

// A button to assistive technology: pressing it switches the view.
class AccessibleSwitch : public QAccessibleWidget {
public:
    explicit AccessibleSwitch(SpectrumView* view) : QAccessibleWidget(view, QAccessible::Button) {}

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<SpectrumView*>(widget())->switchMode();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Registered with Qt's accessibility factories. For any object that is not a SpectrumView it
// returns null, so that object keeps its usual interface.
QAccessibleInterface* accessibleSwitch(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<SpectrumView*>(object))
        return new AccessibleSwitch(view);
    return nullptr;
}

double uptime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SpectrumView::SpectrumView(QWidget* parent) : SpectrumView(VisTap::shared(), uptime, parent) {}

SpectrumView::SpectrumView(VisTap& tap, Clock clock, QWidget* parent)
    : QWidget(parent), tap_(tap), clock_(std::move(clock))
{
    // The function-local static runs the installation once per process, however many views are
    // built. The comma expression only gives it a bool to initialise.
    [[maybe_unused]] static const bool accessible = (QAccessible::installFactory(accessibleSwitch), true);
    setFixedSize(228, 48);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(QStringLiteral("Click, or press Space, to switch between spectrum and oscilloscope"));
    setAccessibleName(spectrumLabel);
    setCursor(Qt::PointingHandCursor);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SpectrumView::tick);
}

std::size_t SpectrumView::lagSamples(double sampleRate)
{
    // At 44100 Hz the lag is 44100 × WinampVis::lagSeconds samples, truncated. A zero or negative
    // rate gives no lag.
    return sampleRate > 0 ? static_cast<std::size_t>(sampleRate * WinampVis::lagSeconds) : 0;
}

void SpectrumView::setPlaying(bool playing)
{
    playing_ = playing;
    updateLink();
}

bool SpectrumView::isExposed() const
{
    const QWidget* top = window();
    return top && top->windowHandle() && top->windowHandle()->isExposed();
}

void SpectrumView::updateLink()
{
    // start is called only when the timer is idle, because starting an active QTimer restarts its
    // interval and would delay the next frame.
    const bool run = isVisible() && isExposed() && (playing_ || !analyser_.settled());
    if (!run)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start(frameMilliseconds);
}

void SpectrumView::tick()
{
    ++ticks_;
    const std::size_t lag = lagSamples(tap_.sampleRate());
    // When not playing, the analyser gets no samples, so its bars fall toward rest instead of
    // freezing.
    const std::vector<float> samples = playing_ ? tap_.window(WinampVis::fftSamples, lag) : std::vector<float>();
    const std::optional<SpectrumAnalyser::Bars> before = bars_;
    bars_ = analyser_.step(samples, clock_());
    if (mode_ == Mode::scope) {
        std::vector<int> rows;
        if (playing_) {
            const auto scope = WinampVis::scope(tap_.window(WinampVis::scopeSamples, lag));
            rows.assign(scope.begin(), scope.end());
        }
        if (rows != scope_) {
            scope_ = std::move(rows);
            update();
        }
    } else {
        // Only what moved: what lies beneath the view is drawn again under every changed pixel.
        const QRegion changed = changedArea(size(), before, *bars_);
        if (!changed.isEmpty())
            update(changed);
    }
    // Once stopped and settled, updateLink finds no reason to run and stops the timer, which ends
    // the ticks.
    if (!playing_ && analyser_.settled())
        updateLink();
}

void SpectrumView::switchMode()
{
    mode_ = mode_ == Mode::spectrum ? Mode::scope : Mode::spectrum;
    setAccessibleName(mode_ == Mode::scope ? scopeLabel : spectrumLabel);
    update();
}

bool SpectrumView::event(QEvent* event)
{
    // Space switches the view rather than reaching the "Play / Pause" menu shortcut.
    if (event->type() == QEvent::ShortcutOverride && switchesMode(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt deliver the key to this widget as an ordinary key press,
        // where keyPressEvent does the switch.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update(); // the focus ring
    return QWidget::event(event);
}

void SpectrumView::mousePressEvent(QMouseEvent*)
{
    switchMode();
}

void SpectrumView::keyPressEvent(QKeyEvent* event)
{
    if (!switchesMode(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switchMode();
    event->accept();
}

void SpectrumView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (mode_ == Mode::scope)
        paintScope(painter);
    else
        paintSpectrum(painter);
    Theme::paintFocusRing(painter, *this, 3);
}

QRectF SpectrumView::barRect(QSize size, int k, int height)
{
    // Each bar takes 3 of every 4 units, and a unit is a 76th of the width. In the 228-pixel view
    // a unit is 3 pixels, so bar k spans x 12k to 12k + 9, with heights counted in rows up from
    // the bottom.
    const qreal row = qreal(size.height()) / WinampVis::rows;
    const qreal unit = qreal(size.width()) / 76;
    return {4 * k * unit, size.height() - height * row, 3 * unit, height * row};
}

QRectF SpectrumView::dotRect(QSize size, int k, int peak)
{
    const qreal row = qreal(size.height()) / WinampVis::rows;
    const qreal unit = qreal(size.width()) / 76;
    // The peak dot is a third of a row tall but never under one pixel, with its top at the peak
    // row.
    return {4 * k * unit, size.height() - peak * row, 3 * unit, std::max(row / 3, 1.0)};
}

QRegion SpectrumView::changedArea(QSize size, const std::optional<SpectrumAnalyser::Bars>& before,
                                  const SpectrumAnalyser::Bars& after)
{
    if (!before)
        return QRegion(QRect(QPoint(), size));
    QRegion changed;
    for (int k = 0; k < WinampVis::bars; ++k) {
        const WinampVis::Bar& was = (*before)[static_cast<std::size_t>(k)];
        const WinampVis::Bar& now = after[static_cast<std::size_t>(k)];
        if (was.height != now.height) {
            const QRectF taller = barRect(size, k, std::max(was.height, now.height));
            const QRectF shorter = barRect(size, k, std::min(was.height, now.height));
            // Only the strip between the two tops changes. A bar growing from 3 to 5 rows dirties
            // the two rows from the 5-row rectangle's top down to the 3-row one's top, across the
            // bar's width.
            changed += QRectF(taller.topLeft(), QPointF(taller.right(), shorter.top())).toAlignedRect();
        }
        if (was.peak != now.peak) {
            // The old dot is added so it is erased and the new one so it is drawn. An absent peak
            // adds nothing.
            for (const std::optional<int>& peak : {was.peak, now.peak}) {
                if (peak)
                    changed += dotRect(size, k, *peak).toAlignedRect();
            }
        }
    }
    return changed;
}

void SpectrumView::paintSpectrum(QPainter& painter) const
{
    if (!bars_)
        return;
    QColor bar = Theme::accent();
    bar.setAlphaF(0.85);
    for (int k = 0; k < WinampVis::bars; ++k) {
        const auto& [height, peak] = (*bars_)[static_cast<std::size_t>(k)];
        if (height > 0)
            painter.fillRect(barRect(size(), k, height), bar);
        if (peak)
            painter.fillRect(dotRect(size(), k, *peak), Theme::text());
    }
}

void SpectrumView::paintScope(QPainter& painter) const
{
    const qreal row = qreal(height()) / WinampVis::rows;
    const qreal column = qreal(width()) / WinampVis::columns;
    const auto rowAt = [this](int i) { return scope_.empty() ? 7 : scope_[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < WinampVis::columns; ++i) {
        const int here = rowAt(i);
        const int previous = i == 0 ? here : rowAt(i - 1);
        // Each column fills every row between its own and the previous column's, so a steep jump
        // still draws as a joined line.
        for (int j = std::min(previous, here); j <= std::max(previous, here); ++j) {
            QColor cell = Theme::accent();
            // Alpha drops by 0.18 per step of the shade WinampVis gives row j.
            cell.setAlphaF(1 - 0.18 * WinampVis::scopeShade(j));
            painter.fillRect(QRectF(column * i, j * row, column, row), cell);
        }
    }
}

void SpectrumView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QObject* top = window()->windowHandle();
    // Reparenting can change the top-level window. The filter therefore moves to the new window,
    // and the QPointer clears itself if the old window is destroyed first.
    if (top != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        if (top)
            top->installEventFilter(this);
    }
    updateLink();
}

void SpectrumView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

bool SpectrumView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(this, &SpectrumView::updateLink, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

} // namespace qf
