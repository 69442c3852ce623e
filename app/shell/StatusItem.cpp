#include "app/shell/StatusItem.h"

#include "app/shell/MainMenu.h"
#include "app/shell/StatusMenu.h"
#include "app/store/AppStore.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qf {

StatusItem::StatusItem(AppStore& store, std::function<void(AppCommand)> perform, QObject* parent)
    : QObject(parent), store_(store), perform_(std::move(perform))
{
    connect(&menu_, &QMenu::aboutToShow, this, &StatusItem::menuNeedsUpdate);
    tray_.setContextMenu(&menu_);
    playbackChanged(store_.state().playback);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_.show();
    }
}

void StatusItem::playbackChanged(const PlaybackState& state)
{
    const QString name = QString::fromStdString(StatusMenu::symbolName(state));
    if (name != symbolName_) {
        symbolName_ = name;
        tray_.setIcon(symbol(state.isPlaying()));
    }
    tray_.setToolTip(QString::fromStdString(StatusMenu::accessibilityDescription(state)));
}

void StatusItem::menuNeedsUpdate()
{
    menu_.clear();
    for (const auto& entry : StatusMenu::entries(store_.state().playback)) {
        if (!entry) {
            menu_.addSeparator();
            continue;
        }
        QAction* action = menu_.addAction(QString::fromStdString(MainMenu::menuText(entry->title)));
        if (!entry->command) {
            action->setEnabled(false);
            continue;
        }
        const AppCommand command = *entry->command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (perform_) {
                perform_(command);
            }
        });
    }
}

// A crescent moon with two stars, outlined or filled, in the palette's text colour.
QIcon StatusItem::symbol(bool filled)
{
    constexpr int side = 64;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(237, 234, 228);
    QPainterPath moon;
    moon.addEllipse(QRectF(6, 14, 44, 44));
    QPainterPath bite;
    bite.addEllipse(QRectF(22, 6, 40, 40));
    const QPainterPath crescent = moon.subtracted(bite);
    painter.setPen(QPen(ink, 4));
    painter.setBrush(filled ? QBrush(ink) : Qt::NoBrush);
    painter.drawPath(crescent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QRectF(46, 34, 8, 8));
    painter.drawEllipse(QRectF(52, 14, 6, 6));
    return QIcon(pixmap);
}

} // namespace qf
