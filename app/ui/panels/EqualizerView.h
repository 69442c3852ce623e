#pragma once

#include <QWidget>

#include <array>

class QGraphicsOpacityEffect;

namespace qf {

class BandSlider;
class Equalizer;
class ToggleSwitch;

// The panel that edits the equalizer of local-file playback: an on/off switch and "Reset" over a
// preamp slider and ten band sliders. Every move saves and applies at once. The sliders stay
// usable while the equalizer is off; the row is only dimmed.
class EqualizerView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::array<const char*, 10> bandLabels{"60", "170", "310", "600", "1K",
                                                            "3K", "6K",  "12K", "14K", "16K"};

    // As wide as the panel is meant to be where there is room; narrower only where there is not.
    static constexpr int preferredWidth = 300;

    explicit EqualizerView(Equalizer& eq, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    ToggleSwitch& onSwitch() const { return *onSwitch_; }
    BandSlider& preampSlider() const { return *preamp_; }
    BandSlider& bandSlider(int band) const { return *bands_.at(static_cast<std::size_t>(band)); }
    // The bands row's opacity: 1 while on, 0.4 while off.
    qreal bandsOpacity() const;

private:
    void refresh();

    Equalizer& eq_;
    ToggleSwitch* onSwitch_;
    BandSlider* preamp_;
    std::array<BandSlider*, 10> bands_{};
    QGraphicsOpacityEffect* dimming_;
};

} // namespace qf
