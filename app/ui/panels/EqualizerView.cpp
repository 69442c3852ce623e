/*
 * Builds the equalizer editor and keeps it in step with an Equalizer both ways. Moving a slider or
 * the switch writes into the equalizer, and each changed signal from the equalizer runs refresh.
 * refresh repositions every slider through showDecibels, so the write-back does not re-emit
 * decibelsChanged and loop. Band sliders are stored by index, so band i's lambda and refresh
 * address the same equalizer band.
 */
#include "app/ui/panels/EqualizerView.h"

#include "app/engine/Equalizer.h"
#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/panels/BandSlider.h"
#include "app/ui/panels/ToggleSwitch.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qf {

namespace {

// The loop runs to Equalizer::bandCount and reads bandLabels with at, so the two counts must
// agree.
static_assert(EqualizerView::bandLabels.size() == Equalizer::bandCount);

// A slider over its label.
QWidget* column(BandSlider* slider, const QString& label, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // Each slider is centred above its caption within a box that has no margins.
    stack->addWidget(slider, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(label, box);
    caption->setFont(Theme::Fonts::mono(9));
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, Theme::muted());
    caption->setPalette(palette);
    caption->setAlignment(Qt::AlignHCenter);
    stack->addWidget(caption, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

// The switch, preamp and effect are built in the initializer list, so they exist before refresh
// reads them at the end.
EqualizerView::EqualizerView(Equalizer& eq, QWidget* parent)
    : QWidget(parent), eq_(eq), onSwitch_(new ToggleSwitch(this)), preamp_(new BandSlider(this)),
      dimming_(new QGraphicsOpacityEffect(this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->addWidget(new MonoLabel(QStringLiteral("Equalizer · local files"), 10, Theme::muted(), this));
    header->addStretch(1);
    onSwitch_->setObjectName(QStringLiteral("eq-on"));
    onSwitch_->setAccessibleName(QStringLiteral("Equalizer"));
    header->addWidget(onSwitch_);
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    reset->setFont(Theme::Fonts::mono(10));
    reset->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 3px 6px; background: transparent; }")
            .arg(Theme::muted().name()));
    header->addWidget(reset);
    stack->addLayout(header);

    auto* bandsRow = new QWidget(this);
    auto* row = new QHBoxLayout(bandsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    preamp_->setAccessibleName(QStringLiteral("Preamp"));
    // The preamp sits left of a 1 px hairline, and the ten bands follow it.
    row->addWidget(column(preamp_, QStringLiteral("Pre"), bandsRow), 0, Qt::AlignBottom);
    auto* line = new QWidget(bandsRow);
    line->setFixedSize(1, 96);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, Theme::hairline());
    line->setPalette(linePalette);
    row->addWidget(line, 0, Qt::AlignBottom);
    for (int band = 0; band < Equalizer::bandCount; ++band) {
        auto* slider = new BandSlider(bandsRow);
        const QString label = QString::fromLatin1(bandLabels.at(static_cast<std::size_t>(band)));
        slider->setAccessibleName(label + QStringLiteral(" hertz"));
        bands_.at(static_cast<std::size_t>(band)) = slider;
        row->addWidget(column(slider, label, bandsRow), 0, Qt::AlignBottom);
        // band is captured by value, so each slider writes its own band index.
        connect(slider, &BandSlider::decibelsChanged, this, [this, band](float gain) { eq_.set(band, gain); });
    }
    row->addStretch(1);
    // The opacity effect dims the whole row, preamp included, while the sliders still take input.
    bandsRow->setGraphicsEffect(dimming_);
    stack->addWidget(bandsRow);

    // clicked fires only on user action, not on refresh's setChecked, so refresh does not feed
    // back into setEnabled.
    connect(onSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        eq_.setEnabled(on);
        eq_.save();
    });
    connect(reset, &QAbstractButton::clicked, this, [this] { eq_.reset(); });
    connect(preamp_, &BandSlider::decibelsChanged, this, [this](float preamp) {
        eq_.setPreamp(preamp);
        eq_.save();
    });
    connect(&eq_, &Equalizer::changed, this, &EqualizerView::refresh);
    // Brings every control in line with the equalizer's current settings before the view is first
    // shown.
    refresh();
}

QSize EqualizerView::sizeHint() const
{
    const QSize laidOut = QWidget::sizeHint();
    // The hint is never narrower than preferredWidth but may be wider if the layout needs it.
    return {std::max(laidOut.width(), preferredWidth), laidOut.height()};
}

qreal EqualizerView::bandsOpacity() const
{
    return dimming_->opacity();
}

void EqualizerView::refresh()
{
    onSwitch_->setChecked(eq_.enabled());
    dimming_->setOpacity(eq_.enabled() ? 1.0 : 0.4);
    preamp_->showDecibels(eq_.preamp());
    const std::vector<float>& gains = eq_.gains();
    for (std::size_t band = 0; band < bands_.size(); ++band) {
        // If the equalizer reports fewer gains than there are sliders, the extra sliders show 0
        // dB.
        bands_[band]->showDecibels(band < gains.size() ? gains[band] : 0.0F);
    }
}

} // namespace qf
