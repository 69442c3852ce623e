/*
 * A vertical slider that holds an equalizer gain as a whole number of hundredths of a decibel,
 * styled with a stylesheet and a focus ring, plus a private accessibility interface for it. The
 * constructor installs a factory once per process. Qt consults that factory for accessible
 * objects, and it answers only for BandSlider widgets, with an interface whose increase and
 * decrease step whole decibels. setDecibels goes through setValue, so the valueChanged connection
 * re-emits decibelsChanged; showDecibels does the same with signals blocked.
 */
#include "app/ui/panels/BandSlider.h"

#include "app/ui/frame/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QSignalBlocker>

#include <cmath>

namespace qf {

namespace {

// A slider whose value is its gain in decibels. The whole decibels as words ("-2 decibels") are its
// value text and, for bridges that carry no value text, its description. Increase and decrease
// move it a whole decibel, so each step changes what is heard.
class BandSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit BandSliderAccessible(BandSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Answers value-interface queries with this object; every other type goes to the base.
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // Description returns the same decibel text as Value.
        if (kind == QAccessible::Value || kind == QAccessible::Description) {
            return slider()->accessibleValue();
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == increaseAction()) {
            // Steps one decibel from the current value, and the range clamps the result: from
            // −11.5, decrease asks for −12.5 and lands on −12.
            slider()->setDecibels(slider()->decibels() + 1);
        } else if (name == decreaseAction()) {
            slider()->setDecibels(slider()->decibels() - 1);
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // These two actions have no key bindings of their own.
        if (name == increaseAction() || name == decreaseAction()) {
            return {};
        }
        return QAccessibleWidget::keyBindingsForAction(name);
    }

    QVariant currentValue() const override { return static_cast<double>(slider()->decibels()); }
    // A variant that isn't numeric converts to 0, which moves the slider to 0 dB.
    void setCurrentValue(const QVariant& value) override { slider()->setDecibels(value.toFloat()); }
    QVariant maximumValue() const override { return static_cast<double>(BandSlider::maximumDecibels); }
    QVariant minimumValue() const override { return static_cast<double>(-BandSlider::maximumDecibels); }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    // The cast holds because the factory builds this interface only for objects whose class name
    // is qf::BandSlider.
    BandSlider* slider() const { return static_cast<BandSlider*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    // Matches the meta-object class name, namespace included; returning null leaves the object to
    // Qt's other factories.
    if (className == QLatin1String("qf::BandSlider") && object != nullptr && object->isWidgetType()) {
        return new BandSliderAccessible(static_cast<BandSlider*>(object));
    }
    return nullptr;
}

} // namespace

BandSlider::BandSlider(QWidget* parent) : QSlider(Qt::Vertical, parent)
{
    // The static local runs the lambda once per process, however many sliders are built, so the
    // factory is installed a single time.
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)registered;
    // ±12 × 100 gives a range of −1200 to 1200.
    setRange(-maximumDecibels * stepsPerDecibel, maximumDecibels * stepsPerDecibel);
    // Arrow keys move 50 hundredths (half a decibel); page keys move 300 (three decibels).
    setSingleStep(stepsPerDecibel / 2);
    setPageStep(3 * stepsPerDecibel);
    setFixedSize(18, 80);
    setCursor(Qt::PointingHandCursor);
    const QString accent = Theme::accent().name();
    const QString rail = Theme::raised().lighter(180).name();
    // The groove and sub-page take the rail colour (%1), the add-page takes the accent (%2), and
    // the handle takes the text colour (%3).
    setStyleSheet(QStringLiteral("QSlider::groove:vertical { width: 2px; background: %1; border-radius: 1px; }"
                                 "QSlider::add-page:vertical { width: 2px; background: %2; border-radius: 1px; }"
                                 "QSlider::sub-page:vertical { width: 2px; background: %1; border-radius: 1px; }"
                                 "QSlider::handle:vertical { background: %3; height: 10px; width: 10px;"
                                 " margin: 0 -4px; border-radius: 5px; }")
                      .arg(rail, accent, Theme::text().name()));
    // Fires on every value change, whether the user's or the program's, unless signals are
    // blocked.
    connect(this, &QSlider::valueChanged, this, [this] { emit decibelsChanged(decibels()); });
}

void BandSlider::showDecibels(float decibels)
{
    // The blocker silences valueChanged, and with it decibelsChanged, until it goes out of scope.
    const QSignalBlocker blocker(this);
    setDecibels(decibels);
}

void BandSlider::setDecibels(float decibels)
{
    // Rounds to the nearest hundredth: 1.237 dB becomes 123.7 and then 124. setValue clamps
    // anything outside ±1200.
    setValue(static_cast<int>(std::lround(decibels * stepsPerDecibel)));
}

void BandSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QPainter painter(this);
    // Drawn after the base paint so the ring lies on top of the slider.
    Theme::paintFocusRing(painter, *this);
}

QString BandSlider::accessibleValue() const
{
    // Truncates toward zero: −2.7 reads "-2 decibels" and 0.9 reads "0 decibels".
    return QStringLiteral("%1 decibels").arg(static_cast<int>(std::trunc(decibels())));
}

} // namespace qf
