/*
 * Shows the store's single notice in a label over its parent. refresh compares the store's notice
 * with the last one shown. On a change it hides the label, sets the new text, sizes and places it,
 * shows and raises it, posts an accessibility alert and schedules a dismiss action after the
 * lifetime. A generation counter lets only the latest scheduled call send anything. A left click
 * released inside the banner sends the same dismiss action. The banner hides only when a later
 * refresh finds no notice.
 */
#include "app/ui/root/NoticeBanner.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace qf {

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 6;
// The banner keeps this much of the parent's width free on each side.
constexpr int sideMargin = 24;

// An alert, so a screen reader speaks the notice when it appears.
QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    // For every other class the factory returns null, which leaves those widgets with their usual
    // accessible interfaces.
    if (className == QLatin1String("qf::NoticeBanner") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    }
    return nullptr;
}

} // namespace

NoticeBanner::NoticeBanner(UiStore& store, QWidget* parent, Schedule schedule)
    : QLabel(parent), store_(store), schedule_(std::move(schedule))
{
    // A function-local static, so the factory is installed once per process however many banners
    // are built.
    static const bool registered = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)registered;
    if (!schedule_) {
        schedule_ = [this](std::chrono::milliseconds delay, std::function<void()> then) {
            // The banner is the timer's context object, so a pending call is dropped if the banner
            // is deleted first.
            QTimer::singleShot(delay, this, std::move(then));
        };
    }
    setObjectName(QStringLiteral("notice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(Theme::Fonts::secondary());
    setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Theme::text());
    setPalette(palette);
    setCursor(Qt::PointingHandCursor);
    hide();
    refresh();
}

void NoticeBanner::refresh()
{
    const std::optional<std::string>& notice = store_.state().notice;
    // The same notice seen again neither restarts its timer nor announces it a second time.
    if (notice == shown_)
        return;
    shown_ = notice;
    ++generation_;
    if (!notice) {
        hide();
        return;
    }
    // A notice that replaces another appears anew, so it is announced as the first one was.
    hide();
    setText(QString::fromStdString(*notice));
    setAccessibleName(text());
    place();
    show();
    raise();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // The guard covers a custom schedule that may run after the banner is gone.
    QPointer<NoticeBanner> self(this);
    schedule_(lifetime, [self, generation = generation_] {
        if (self && self->generation_ == generation)
            self->store_.send(Action::DismissNotice{});
    });
}

void NoticeBanner::place()
{
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    const int widest = std::max(0, parent->width() - 2 * sideMargin);
    const int natural = fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding + 1;
    // For example, a parent 400 wide allows at most 352. A notice whose natural width is 525 is
    // held to 352 and wraps, and it sits at x (400 - 352) / 2 = 24.
    const int bannerWidth = std::min(natural, widest);
    const int bannerHeight = heightForWidth(bannerWidth);
    setGeometry((parent->width() - bannerWidth) / 2, topOffset, bannerWidth, bannerHeight);
}

void NoticeBanner::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::raised());
        painter.setPen(QPen(Theme::hairline(), 1));
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QLabel::paintEvent(event);
}

void NoticeBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the banner dismisses it, so a press that is dragged off and let go
    // elsewhere does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        store_.send(Action::DismissNotice{});
}

} // namespace qf
