#include "app/ui/transport/HeartButton.h"

#include "app/ui/frame/UiStore.h"

#include <QCursor>
#include <QMenu>

namespace qf {

HeartButton::HeartButton(UiStore& store, QWidget* parent)
    : IconButton(QStringLiteral("heart"), 16, parent), store_(store)
{
    setObjectName(QStringLiteral("heart"));
    setAccessibleName(QStringLiteral("Love"));
    connect(this, &QAbstractButton::clicked, this, &HeartButton::clicked);
}

bool HeartButton::isLoved() const
{
    return track_ && store_.state().loved.count(track_->ref()) != 0;
}

void HeartButton::refresh(const Track& track)
{
    if (!track_ || !(*track_ == track)) {
        track_ = track;
    }
    const bool loved = isLoved();
    setActive(loved);
    setSymbol(loved ? QStringLiteral("heart.fill") : QStringLiteral("heart"));
    const QString label = loved ? QStringLiteral("Loved. Add to playlist") : QStringLiteral("Love");
    if (accessibleName() != label) {
        setAccessibleName(label);
    }
}

void HeartButton::clicked()
{
    if (!track_) {
        return;
    }
    if (!isLoved()) {
        store_.send(Action::SetLoved{*track_, true});
        return;
    }
    if (menu_ == nullptr) {
        menu_ = new QMenu(this);
        // Acts on the track the button shows when the item is chosen, which may have moved on
        // since the menu was made.
        menu_->addAction(QStringLiteral("Remove from Loved"), this, [this] {
            if (track_) {
                store_.send(Action::SetLoved{*track_, false});
            }
        });
    }
    menu_->popup(QCursor::pos());
}

} // namespace qf
