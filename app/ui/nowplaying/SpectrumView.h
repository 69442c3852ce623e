#pragma once

#include "core/SpectrumAnalyser.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace qf {

class VisTap;

// The small live visualizer of the now-playing page: the classic 19-bar spectrum with peak dots,
// or after a click the 75-column oscilloscope, in the theme's colours. Its frame timer runs only
// while the view is shown on an exposed window and playback runs or the bars have not yet fallen.
class SpectrumView : public QWidget {
    Q_OBJECT

public:
    enum class Mode { spectrum, scope };

    static constexpr int frameMilliseconds = 16;

    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;

    explicit SpectrumView(QWidget* parent = nullptr);
    // The same over another tap and clock (tests).
    SpectrumView(VisTap& tap, Clock clock, QWidget* parent = nullptr);

    // How far behind the newest sample the view reads, for a sample rate.
    static std::size_t lagSamples(double sampleRate);

    void setPlaying(bool playing);
    bool isPlaying() const { return playing_; }
    // Between spectrum and oscilloscope: a click, Space or Return, or a screen reader's press.
    void switchMode();
    Mode mode() const { return mode_; }
    bool isTicking() const { return timer_.isActive(); }
    int ticks() const { return ticks_; }
    const std::optional<SpectrumAnalyser::Bars>& bars() const { return bars_; }
    const std::vector<int>& scope() const { return scope_; }
    const SpectrumAnalyser& analyser() const { return analyser_; }

    // One frame: reads the tap, advances the analyser and repaints what changed.
    void tick();

    // Where the spectrum of a view of that size draws bar k at a height in rows, and its peak dot
    // at a row.
    static QRectF barRect(QSize size, int k, int height);
    static QRectF dotRect(QSize size, int k, int peak);
    // The pixels of a view of that size whose spectrum differs between two steps' bars: the rows
    // a bar grew or shrank by and the dots that moved; all of it when there were no bars before.
    static QRegion changedArea(QSize size, const std::optional<SpectrumAnalyser::Bars>& before,
                               const SpectrumAnalyser::Bars& after);

    QSize sizeHint() const override { return {228, 48}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLink();
    bool isExposed() const;
    void paintSpectrum(QPainter& painter) const;
    void paintScope(QPainter& painter) const;

    VisTap& tap_;
    Clock clock_;
    bool playing_ = false;
    Mode mode_ = Mode::spectrum;
    SpectrumAnalyser analyser_;
    std::optional<SpectrumAnalyser::Bars> bars_;
    std::vector<int> scope_;
    QTimer timer_;
    QPointer<QObject> watchedWindow_;
    int ticks_ = 0;
};

} // namespace qf
