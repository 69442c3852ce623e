#include "app/ui/nowplaying/SpectrumView.h"

#include "app/engine/VisTap.h"
#include "app/ui/frame/Theme.h"
#include "core/WinampVis.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace qf {
namespace {

const QString spectrumLabel = QStringLiteral("Spectrum, reacting to the audio");
const QString scopeLabel = QStringLiteral("Oscilloscope, reacting to the audio");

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
    setFixedSize(228, 48);
    setToolTip(QStringLiteral("Click to switch between spectrum and oscilloscope"));
    setAccessibleName(spectrumLabel);
    setCursor(Qt::PointingHandCursor);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SpectrumView::tick);
}

std::size_t SpectrumView::lagSamples(double sampleRate)
{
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
    const std::vector<float> samples = playing_ ? tap_.window(WinampVis::fftSamples, lag) : std::vector<float>();
    bars_ = analyser_.step(samples, clock_());
    if (mode_ == Mode::scope) {
        scope_.clear();
        if (playing_) {
            const auto rows = WinampVis::scope(tap_.window(WinampVis::scopeSamples, lag));
            scope_.assign(rows.begin(), rows.end());
        }
    }
    update();
    if (!playing_ && analyser_.settled())
        updateLink();
}

void SpectrumView::mousePressEvent(QMouseEvent*)
{
    mode_ = mode_ == Mode::spectrum ? Mode::scope : Mode::spectrum;
    setAccessibleName(mode_ == Mode::scope ? scopeLabel : spectrumLabel);
    update();
}

void SpectrumView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (mode_ == Mode::scope)
        paintScope(painter);
    else
        paintSpectrum(painter);
}

void SpectrumView::paintSpectrum(QPainter& painter) const
{
    if (!bars_)
        return;
    const qreal w = width();
    const qreal h = height();
    const qreal row = h / WinampVis::rows;
    const qreal unit = w / 76;
    const qreal dot = std::max(row / 3, 1.0);
    QColor bar = Theme::accent();
    bar.setAlphaF(0.85);
    for (int k = 0; k < WinampVis::bars; ++k) {
        const auto& [height, peak] = (*bars_)[static_cast<std::size_t>(k)];
        const qreal x = 4 * k * unit;
        if (height > 0)
            painter.fillRect(QRectF(x, h - height * row, 3 * unit, height * row), bar);
        if (peak)
            painter.fillRect(QRectF(x, h - *peak * row, 3 * unit, dot), Theme::text());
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
        for (int j = std::min(previous, here); j <= std::max(previous, here); ++j) {
            QColor cell = Theme::accent();
            cell.setAlphaF(1 - 0.18 * WinampVis::scopeShade(j));
            painter.fillRect(QRectF(column * i, j * row, column, row), cell);
        }
    }
}

void SpectrumView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QObject* top = window()->windowHandle();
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
