/*
 * A seekable time bar. It derives a ProgressReading from the store's playback state and its own
 * clock, then paints the elapsed and remaining times around a hairline with an accent fill.
 * Clicks, arrow keys and accessibility actions all become Seek actions sent to the store. A
 * one-second ticker advances now_ only while the store says playing and the widget is visible:
 * refresh and show check that condition, and hide stops the ticker. An accessibility factory,
 * installed on the first construction, gives the widget a slider interface whose numbers come from
 * the current reading.
 */
#include "app/ui/transport/ProgressLine.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "core/Dates.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qf {

namespace {

constexpr int timeWidth = 44;
constexpr int spacing = 12;
constexpr int barHeight = 20;

double systemDate()
{
    // Converts milliseconds since the Unix epoch to seconds, then subtracts Dates::unixEpochOffset
    // to get the date the clock reports.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - Dates::unixEpochOffset;
}

// One adjustable element: "Playback position", whose value is the elapsed time in seconds out of
// the track's length; increase and decrease step by 10 s. The times as words ("1:14 of 3:20") are
// its value text and, for bridges that carry no value text, its description.
class ProgressLineAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ProgressLineAccessible(ProgressLine* line) : QAccessibleWidget(line, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Handing out the value interface lets assistive tools read the position and set it.
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return QStringLiteral("Playback position");
        case QAccessible::Value:
        case QAccessible::Description:
            return line()->reading().accessibleValue();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    int childCount() const override { return 0; }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override
    {
        if (name == increaseAction()) {
            line()->increment();
        } else if (name == decreaseAction()) {
            line()->decrement();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QVariant currentValue() const override { return line()->reading().elapsed; }
    // Setting goes through seek, so the store decides the final position.
    void setCurrentValue(const QVariant& value) override { line()->seek(value.toDouble()); }
    QVariant maximumValue() const override { return line()->reading().duration; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return ProgressLine::step; }

private:
    ProgressLine* line() const { return static_cast<ProgressLine*>(widget()); }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    // Matches the widget by its metaobject class name; returning null lets Qt try other factories
    // for every other object.
    if (className == QLatin1String("qf::ProgressLine") && object != nullptr && object->isWidgetType()) {
        return new ProgressLineAccessible(static_cast<ProgressLine*>(object));
    }
    return nullptr;
}

} // namespace

ProgressLine::ProgressLine(UiStore& store, QWidget* parent, Clock clock)
    : QWidget(parent), store_(store), clock_(clock ? std::move(clock) : Clock(systemDate)), now_(clock_())
{
    // The function-local static installs the factory only once, however many lines are made.
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)registered;
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Playback position"));
    ticker_.setInterval(1000);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, &ProgressLine::tick);
    reread();
}

void ProgressLine::refresh()
{
    // Ticking is updated first, so a line that has just started playing resets now_ before the
    // reading is taken.
    updateTicking();
    reread();
}

bool ProgressLine::isPlaying() const
{
    return store_.state().playback.status == PlaybackStatus::playing;
}

void ProgressLine::updateTicking()
{
    // A paused or hidden line keeps the timer off; a state that matches the timer leaves it
    // untouched.
    const bool shouldTick = isPlaying() && isVisible();
    if (shouldTick == ticker_.isActive()) {
        return;
    }
    if (shouldTick) {
        // Resynchronises the clock on start, so the first reading after a pause does not use a
        // stale now_.
        now_ = clock_();
        ticker_.start();
    } else {
        ticker_.stop();
    }
}

void ProgressLine::tick()
{
    now_ = clock_();
    reread();
}

void ProgressLine::reread()
{
    const PlaybackState& playback = store_.state().playback;
    // While playing, the reading uses now_, which moves only on ticks; otherwise it reads the
    // clock directly.
    const ProgressReading reading = ProgressReading::of(playback, isPlaying() ? now_ : clock_());
    // An equal reading skips the repaint, so a tick that changes nothing shown costs no paint.
    if (reading == reading_) {
        return;
    }
    reading_ = reading;
    update();
}

QRect ProgressLine::barRect() const
{
    const int left = timeWidth + spacing;
    // The bar takes what is left after a 56-pixel time column on each side, never below 0; for
    // example, a 352-wide line gives a 240-wide bar starting at x = 56.
    const int width = std::max(0, this->width() - 2 * (timeWidth + spacing));
    return {left, (height() - barHeight) / 2, width, barHeight};
}

void ProgressLine::increment()
{
    // Steps from the reading on screen; the store clamps the result to the track.
    seek(reading_.elapsed + step);
}

void ProgressLine::decrement()
{
    seek(reading_.elapsed - step);
}

void ProgressLine::seek(double time)
{
    store_.send(Action::Seek{time});
}

QSize ProgressLine::sizeHint() const
{
    // Room for both time columns plus a 240-wide bar; the minimum allows a 40-wide bar.
    return {2 * (timeWidth + spacing) + 240, barHeight};
}

QSize ProgressLine::minimumSizeHint() const
{
    return {2 * (timeWidth + spacing) + 40, barHeight};
}

void ProgressLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(Theme::Fonts::mono(10));
    painter.setPen(Theme::muted());
    painter.drawText(QRect(0, 0, timeWidth, height()), Qt::AlignRight | Qt::AlignVCenter, reading_.elapsedText());
    painter.drawText(QRect(width() - timeWidth, 0, timeWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     reading_.remainingText());

    const QRectF bar = barRect();
    const qreal middle = bar.center().y();
    painter.fillRect(QRectF(bar.left(), middle - 0.5, bar.width(), 1), Theme::hairline());
    // The fill is the bar width times the clamped fraction; at 0 nothing is drawn, so an unknown
    // length leaves only the hairline.
    const qreal fill = bar.width() * reading_.fraction();
    if (fill > 0) {
        const std::optional<Track>& current = store_.state().playback.current;
        painter.fillRect(QRectF(bar.left(), middle - 1, fill, 2),
                         Theme::accentFor(current ? current->artwork() : std::nullopt));
    }
    Theme::paintFocusRing(painter, *this);
}

void ProgressLine::mousePressEvent(QMouseEvent* event)
{
    const QRect bar = barRect();
    const QPointF at = event->position();
    // Any press other than a left click inside the bar is passed to QWidget.
    if (event->button() != Qt::LeftButton || !QRectF(bar).contains(at)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // x is measured from the bar's left edge; for example, a click 60 pixels into a 240-wide bar
    // on a 200 s track seeks to 50 s. While the length is unknown, nothing is sent.
    if (const std::optional<double> time = reading_.seekTime(at.x() - bar.left(), bar.width())) {
        seek(*time);
    }
}

void ProgressLine::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        increment();
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        decrement();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ProgressLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void ProgressLine::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding stops the ticker outright; showing goes through refresh, which restarts it only if
    // the track is playing.
    ticker_.stop();
}

} // namespace qf
