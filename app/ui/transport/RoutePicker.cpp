/*
 * A speaker button whose click rebuilds and pops up a checkable menu of audio outputs. A missing
 * Outputs callback falls back to the matching OutputDevices function, so the menu lists the
 * available devices, checks the chosen one and sends a choice to choose. The icon is accented
 * while the menu is open or a non-empty device name is chosen, and muted otherwise. Hovering
 * starts loading the audio backend in the background.
 */
#include "app/ui/transport/RoutePicker.h"

#include "app/ui/frame/IconPainter.h"
#include "app/ui/frame/Theme.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/OutputDevices.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>

namespace qf {

RoutePicker::RoutePicker(QWidget* parent, Outputs outputs)
    : QAbstractButton(parent), outputs_(std::move(outputs)), menu_(new QMenu(this))
{
    // Each missing callback is filled separately, so a caller can replace just one of them.
    if (!outputs_.available) {
        outputs_.available = OutputDevices::available;
    }
    if (!outputs_.chosen) {
        outputs_.chosen = OutputDevices::chosen;
    }
    if (!outputs_.choose) {
        outputs_.choose = OutputDevices::choose;
    }
    setObjectName(QStringLiteral("route-picker"));
    setAccessibleName(QStringLiteral("Output"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Repaints when the menu closes, because the icon's colour depends on whether the menu is
    // visible.
    connect(menu_, &QMenu::aboutToHide, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        rebuildMenu();
        // Opens upwards from the bar along the bottom of the window.
        const QSize size = menu_->sizeHint();
        // Puts the menu's bottom-right corner at the button's top-right; for example, a 24-wide
        // button with a 200×120 menu pops it up at (-176, -120) in button coordinates.
        menu_->popup(mapToGlobal(QPoint(width() - size.width(), -size.height())));
        update();
    });
}

void RoutePicker::rebuildMenu()
{
    menu_->clear();
    // Clearing takes the actions away but leaves the group that held them.
    qDeleteAll(menu_->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    // The group makes the checks exclusive, so only one output is checked at a time.
    auto* group = new QActionGroup(menu_);
    // Read once, so every action compares against the same chosen device.
    const std::string chosen = outputs_.chosen();
    const auto add = [&](const QString& title, const std::string& device) {
        QAction* action = menu_->addAction(title);
        action->setCheckable(true);
        action->setChecked(device == chosen);
        group->addAction(action);
        // The device is captured by value because the reference parameter does not outlive this
        // call.
        connect(action, &QAction::triggered, this, [this, device] {
            outputs_.choose(device);
            update();
        });
    };
    // System default carries an empty device name, so it is checked when chosen() returns an empty
    // name.
    add(QStringLiteral("System default"), {});
    for (const std::string& device : outputs_.available()) {
        add(QString::fromStdString(device), device);
    }
}

void RoutePicker::enterEvent(QEnterEvent* event)
{
    // Listing the outputs needs the audio module; it loads while the pointer is on its way.
    AudioBackendLoader::loadInBackground();
    QAbstractButton::enterEvent(event);
}

QSize RoutePicker::sizeHint() const
{
    return {24, 24};
}

void RoutePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Calls chosen() on every paint, so the colour follows the current output without a signal.
    const bool active = menu_->isVisible() || !outputs_.chosen().empty();
    QColor colour = active ? Theme::accent() : Theme::muted();
    if (isDown()) {
        colour.setAlphaF(0.5);
    }
    QRectF box(0, 0, 16, 16);
    box.moveCenter(QRectF(rect()).center());
    IconPainter::paint(painter, box, QStringLiteral("speaker.wave.2.fill"), colour);
    Theme::paintFocusRing(painter, *this);
}

} // namespace qf
