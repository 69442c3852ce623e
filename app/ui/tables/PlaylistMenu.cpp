#include "app/ui/tables/PlaylistMenu.h"

#include "app/ui/frame/UiStore.h"
#include "app/ui/tables/PlaylistPrompt.h"
#include "core/QueryText.h"
#include "core/TextFolding.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

namespace qf {
namespace {

const QString newPlaylistTitle = QStringLiteral("New Playlist…");

std::string trimmedText(const QLineEdit& field)
{
    const std::string text = field.text().toStdString();
    return std::string(QueryText::trimmed(text));
}

// Menus read "&" as the mark of a shortcut letter; a name shows as written.
QString menuText(const std::string& name)
{
    return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

PlaylistMenu::PlaylistMenu(UiStore& store, std::function<std::vector<Track>()> tracks, QWidget* owner)
    : store_(store), tracks_(std::move(tracks)), owner_(owner),
      menu_(std::make_unique<QMenu>(QStringLiteral("Add to Playlist"))), filterItem_(new QWidgetAction(this))
{
    // The field's row belongs to this object, not to the menu: a rebuild takes it out and puts it
    // back, and clearing the menu never deletes it.
    auto* row = new QWidget;
    row->setFixedSize(248, 28);
    field_ = new QLineEdit(row);
    field_->setGeometry(14, 2, 220, 24);
    const QString filterName = QStringLiteral("Find a playlist");
    field_->setPlaceholderText(filterName);
    field_->setAccessibleName(filterName);
    field_->setObjectName(QStringLiteral("playlist-filter"));
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);
    filterItem_->setDefaultWidget(row);
    // The menu draws the field in its place; the text names the item to assistive technologies.
    filterItem_->setText(filterName);
    connect(field_, &QLineEdit::textChanged, this, &PlaylistMenu::filter);
    connect(menu_.get(), &QMenu::aboutToShow, this, [this] {
        rebuild();
        // Typing right after opening goes into the filter.
        QTimer::singleShot(0, field_, [field = QPointer<QLineEdit>(field_)] {
            if (field && field->window()->isVisible()) {
                field->setFocus(Qt::PopupFocusReason);
            }
        });
    });
}

PlaylistMenu::~PlaylistMenu() = default;

void PlaylistMenu::rebuild()
{
    menu_->clear();
    playlistItems_.clear();
    menu_->addAction(filterItem_);

    newItem_ = menu_->addAction(newPlaylistTitle, this, &PlaylistMenu::newPlaylist);
    newItem_->setObjectName(QStringLiteral("new-playlist"));

    std::vector<std::pair<QAction*, Collection>> items;
    for (const Collection& playlist : store_.state().library->playlists) {
        if (!playlist.isEditable()) {
            continue;
        }
        auto* item = new QAction(menuText(playlist.title()), menu_.get());
        connect(item, &QAction::triggered, this, [this, playlist] { add(playlist); });
        items.emplace_back(item, playlist);
    }
    if (!items.empty()) {
        menu_->addSeparator();
        for (const auto& item : items)
            menu_->addAction(item.first);
    }
    playlistItems_ = std::move(items);

    const std::vector<QAction*> extra = trailing ? trailing() : std::vector<QAction*>();
    if (!extra.empty()) {
        menu_->addSeparator();
        for (QAction* item : extra)
            menu_->addAction(item);
    }
    // Clearing also shows every playlist and the plain new-playlist title.
    field_->clear();
    filter();
}

void PlaylistMenu::filter()
{
    const std::string query = trimmedText(*field_);
    const std::string folded = TextFolding::fold(query);
    for (const auto& [item, playlist] : playlistItems_)
        item->setVisible(folded.empty() || TextFolding::fold(playlist.title()).find(folded) != std::string::npos);
    if (newItem_) {
        newItem_->setText(query.empty() ? newPlaylistTitle : QStringLiteral("New Playlist “%1”").arg(menuText(query)));
    }
}

void PlaylistMenu::returnInField()
{
    const auto firstVisible = std::find_if(playlistItems_.begin(), playlistItems_.end(),
                                           [](const auto& item) { return item.first->isVisible(); });
    closeMenus();
    if (firstVisible != playlistItems_.end()) {
        add(firstVisible->second);
    } else {
        newPlaylist();
    }
}

void PlaylistMenu::add(const Collection& playlist)
{
    std::vector<Track> chosen = tracks_();
    if (chosen.empty()) {
        return;
    }
    store_.send(Action::AddToPlaylist{playlist, std::move(chosen)});
}

void PlaylistMenu::newPlaylist()
{
    std::vector<Track> chosen = tracks_();
    if (chosen.empty()) {
        return;
    }
    std::string name = trimmedText(*field_);
    if (!name.empty()) {
        store_.send(Action::CreatePlaylist{std::move(name), std::move(chosen)});
        return;
    }
    PlaylistPrompt::ask(owner_, QStringLiteral("New Playlist"), QStringLiteral("Name"),
                        [&store = store_, chosen = std::move(chosen)](std::string typed) {
                            store.send(Action::CreatePlaylist{std::move(typed), chosen});
                        });
}

bool PlaylistMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Handled here, so the key never reaches the menu, which would also run its highlighted item.
            returnInField();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PlaylistMenu::closeMenus()
{
    // This menu and every menu it hangs from, as a finished choice closes a whole menu.
    std::vector<QMenu*> open{menu_.get()};
    while (!open.empty()) {
        QMenu* menu = open.back();
        open.pop_back();
        for (QObject* holder : menu->menuAction()->associatedObjects()) {
            if (auto* parent = qobject_cast<QMenu*>(holder); parent && parent->isVisible()) {
                open.push_back(parent);
            }
        }
        menu->hide();
    }
}

} // namespace qf
