#pragma once

#include <QTimer>
#include <QWidget>

namespace qf {

// The notch band's small playing mark: a waveform in the accent while playing, muted otherwise;
// while playing, and motion is allowed, its bars light up one after another.
class PlayingMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 11;

    explicit PlayingMark(QWidget* parent = nullptr);

    void setPlaying(bool playing);
    bool isPlaying() const { return playing_; }
    bool isAnimating() const { return steps_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateAnimation();

    bool playing_ = false;
    QTimer steps_;
    int step_ = 0;
};

} // namespace qf
