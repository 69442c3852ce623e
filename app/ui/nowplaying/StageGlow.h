#pragma once

#include <QColor>
#include <QPointF>
#include <QWidget>

namespace qf {

// The coloured light behind the now-playing artwork: a radial gradient 840 × 840 from the
// artwork's centre, painted on the stage so only the stage's edges clip it. It follows the
// artwork's bloom in scale and opacity.
class StageGlow : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal startRadius = 120;
    static constexpr qreal endRadius = 420;

    explicit StageGlow(QWidget* parent = nullptr);

    // Nothing is drawn without a centre.
    void setCentre(std::optional<QPointF> centre);
    void setColour(const QColor& colour);
    void setBloom(qreal scale, qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QPointF> centre_;
    QColor colour_;
    qreal scale_ = 1;
    qreal opacity_ = 1;
};

} // namespace qf
