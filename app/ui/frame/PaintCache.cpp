#include "app/ui/frame/PaintCache.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace qf {

PaintCache::PaintCache(QWidget& widget) : QObject(&widget), widget_(widget)
{
    widget.installEventFilter(this);
}

void PaintCache::install(QWidget& widget)
{
    new PaintCache(widget);
}

PaintCache::State PaintCache::state() const
{
    State state;
    state.size = widget_.size();
    state.pixelRatio = widget_.devicePixelRatioF();
    state.enabled = widget_.isEnabled();
    state.focused = widget_.hasFocus();
    state.hovered = widget_.underMouse();
    if (const auto* label = qobject_cast<const QLabel*>(&widget_)) {
        state.selectionStart = label->selectionStart();
        state.selection = label->selectedText();
        state.text = label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget_)) {
        state.down = button->isDown();
        state.checked = button->isChecked();
        state.text = button->text();
    }
    return state;
}

bool PaintCache::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &widget_ || painting_)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::ChildPolished:
        return false;
    default:
        // Anything the widget is told may change how it looks.
        picture_ = QImage();
        return false;
    }
    if (picture_.isNull() || state() != key_) {
        // The widget paints itself this time; the picture is taken once this paint is over, as a
        // widget cannot render itself while it is painting.
        picture_ = QImage();
        if (!refreshQueued_) {
            refreshQueued_ = true;
            QMetaObject::invokeMethod(this, &PaintCache::refresh, Qt::QueuedConnection);
        }
        return false;
    }
    QPainter painter(&widget_);
    const qreal ratio = picture_.devicePixelRatio();
    // In bands of a few dozen rows: Qt hands a taller draw to its helper threads and waits for
    // them, which costs more than these small pictures.
    constexpr int bandRows = 48;
    for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) {
        for (int top = rect.top(); top <= rect.bottom(); top += bandRows) {
            const QRect band(rect.left(), top, rect.width(), std::min(bandRows, rect.bottom() + 1 - top));
            painter.drawImage(band.topLeft(), picture_,
                              QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio));
        }
    }
    return true;
}

void PaintCache::refresh()
{
    refreshQueued_ = false;
    if (!widget_.isVisible())
        return;
    const qreal ratio = widget_.devicePixelRatioF();
    QImage picture(widget_.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    painting_ = true;
    widget_.render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
    painting_ = false;
    picture_ = picture;
    key_ = state();
    ++paintings_;
}

} // namespace qf
