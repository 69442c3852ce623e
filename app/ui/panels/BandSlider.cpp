#include "app/ui/panels/BandSlider.h"

#include "app/ui/frame/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace qf {

namespace {

class BandSliderAccessible : public QAccessibleWidget {
public:
    explicit BandSliderAccessible(BandSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) {
            return static_cast<BandSlider*>(widget())->accessibleValue();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (className == QLatin1String("qf::BandSlider") && object != nullptr && object->isWidgetType()) {
        return new BandSliderAccessible(static_cast<BandSlider*>(object));
    }
    return nullptr;
}

} // namespace

BandSlider::BandSlider(QWidget* parent) : QSlider(Qt::Vertical, parent)
{
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)registered;
    setRange(-12 * stepsPerDecibel, 12 * stepsPerDecibel);
    setSingleStep(stepsPerDecibel / 2);
    setPageStep(3 * stepsPerDecibel);
    setFixedSize(18, 80);
    setCursor(Qt::PointingHandCursor);
    const QString accent = Theme::accent().name();
    const QString rail = Theme::raised().lighter(180).name();
    setStyleSheet(QStringLiteral("QSlider::groove:vertical { width: 2px; background: %1; border-radius: 1px; }"
                                 "QSlider::add-page:vertical { width: 2px; background: %2; border-radius: 1px; }"
                                 "QSlider::sub-page:vertical { width: 2px; background: %1; border-radius: 1px; }"
                                 "QSlider::handle:vertical { background: %3; height: 10px; width: 10px;"
                                 " margin: 0 -4px; border-radius: 5px; }")
                      .arg(rail, accent, Theme::text().name()));
    connect(this, &QSlider::valueChanged, this, [this] { emit decibelsChanged(decibels()); });
}

void BandSlider::showDecibels(float decibels)
{
    const QSignalBlocker blocker(this);
    setValue(static_cast<int>(std::lround(decibels * stepsPerDecibel)));
}

void BandSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QPainter painter(this);
    Theme::paintFocusRing(painter, *this);
}

QString BandSlider::accessibleValue() const
{
    return QStringLiteral("%1 decibels").arg(static_cast<int>(std::trunc(decibels())));
}

} // namespace qf
