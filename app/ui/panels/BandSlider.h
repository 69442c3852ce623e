#pragma once

#include <QSlider>

namespace qf {

// One vertical equalizer slider over −12…+12 dB in steps of 0.01 dB, −12 at the bottom. Assistive
// technologies read its value in decibels and hear it as whole decibels ("−2 decibels").
class BandSlider : public QSlider {
    Q_OBJECT

public:
    static constexpr int stepsPerDecibel = 100;
    static constexpr int maximumDecibels = 12;

    explicit BandSlider(QWidget* parent = nullptr);

    float decibels() const { return static_cast<float>(value()) / stepsPerDecibel; }
    // Moves the slider as the user would (clamped to the range), telling whoever listens.
    void setDecibels(float decibels);
    // Sets the position without telling anyone.
    void showDecibels(float decibels);
    // The value truncated toward zero, followed by " decibels".
    QString accessibleValue() const;

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // The user moved the slider.
    void decibelsChanged(float decibels);
};

} // namespace qf
