#include "app/ui/players/NotchHostView.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/players/NotchModel.h"

namespace qf {

NotchHostView::NotchHostView(NotchModel& model)
    : ToolWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      model_(model)
{
    setWindowTitle(QStringLiteral("Notch Player"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The panel never becomes the active window; Qt shows no tooltip in an inactive one without this.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    connect(&model_, &NotchModel::expandedChanged, this, &NotchHostView::moveTowards);
    connect(&model_, &NotchModel::geometryChanged, this, &NotchHostView::updateMask);
    updateMask();
}

void NotchHostView::enterEvent(QEnterEvent* event)
{
    ToolWindow::enterEvent(event);
    model_.setExpanded(true);
}

void NotchHostView::leaveEvent(QEvent* event)
{
    ToolWindow::leaveEvent(event);
    model_.setExpanded(false);
}

void NotchHostView::moveTowards(bool expanded)
{
    const double target = expanded ? 1 : 0;
    animation_.stop();
    if (!isVisible()) {
        setProgress(target);
        return;
    }
    const Theme::Motion motion = Theme::motion();
    animation_.setStartValue(progress_);
    animation_.setEndValue(target);
    animation_.setDuration(motion.milliseconds);
    animation_.setEasingCurve(motion.curve);
    animation_.start();
    // Opening takes the whole card at once, before the first frame of the animation.
    updateMask();
}

void NotchHostView::setProgress(double progress)
{
    if (progress == progress_) {
        return;
    }
    progress_ = progress;
    updateMask();
    emit progressChanged(progress_);
}

void NotchHostView::hideEvent(QHideEvent* event)
{
    ToolWindow::hideEvent(event);
    // Nothing moves while hidden: the shape is shown again as it now is.
    if (animation_.state() == QAbstractAnimation::Running) {
        animation_.stop();
        setProgress(model_.expanded() ? 1 : 0);
    }
}

void NotchHostView::resizeEvent(QResizeEvent* event)
{
    ToolWindow::resizeEvent(event);
    updateMask();
}

void NotchHostView::updateMask()
{
    const NotchGeometry& geometry = model_.geometry();
    const QRegion shape(geometry.shape(model_.expanded() ? 1 : progress_));
    if (mask() != shape) {
        setMask(shape);
    }
}

} // namespace qf
