/*
 * Builds the library page: a title with tab captions along its baseline, an account notice, then
 * the current tab's content. showContent deletes the previous content and appends either
 * LibrarySongs or a TileGrid below the notice. refresh updates the notice, colours and selects the
 * tabs, and refreshes whichever content exists. tabButton indexes tabs_ by the enum's value,
 * filled in allLibraryTabs order.
 */
#include "app/ui/screens/LibraryView.h"

#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/CaptionButton.h"
#include "app/ui/screens/LibrarySongs.h"
#include "app/ui/tables/TileGrid.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qf {

LibraryView::LibraryView(UiStore& store, LibraryTab tab, QWidget* parent)
    : QWidget(parent), store_(store), tab_(tab), column_(new QVBoxLayout(this)),
      accountNotice_(new AccountNotice(store, this))
{
    auto* header = new QHBoxLayout();
    header->setContentsMargins(24, 24, 24, 0);
    header->setSpacing(24);
    // The title takes the free width, which puts the tabs at the right edge.
    header->addWidget(new ScreenTitle(QStringLiteral("Library"), std::nullopt, this), 1, Qt::AlignBottom);
    auto* tabRow = new QHBoxLayout();
    // 24 between the captions, their padding for the focus ring included.
    tabRow->setSpacing(24 - 2 * CaptionButton::horizontalPadding);
    for (const LibraryTab each : allLibraryTabs) {
        const QString raw = QString::fromUtf8(rawValue(each));
        auto* button = new CaptionButton(raw, 11, this);
        button->setObjectName(QStringLiteral("library-tab-") + raw);
        // The accessible name is the raw value with its first letter capitalised.
        button->setAccessibleName(raw.left(1).toUpper() + raw.mid(1));
        connect(button, &CaptionButton::clicked, this,
                [this, each] { store_.send(Action::Navigate{Route::Library{each}}); });
        tabRow->addWidget(button, 0, Qt::AlignBottom);
        tabs_.push_back(button);
    }
    // The tabs stand on the title's baseline.
    const int descentGap = QFontMetrics(Theme::Fonts::display(ScreenTitle::size)).descent() -
                           QFontMetrics(tabs_.front()->font()).descent() - CaptionButton::verticalPadding;
    tabRow->setContentsMargins(0, 0, 0, std::max(descentGap, 0));
    header->addLayout(tabRow);

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    column_->addLayout(header);
    column_->addWidget(accountNotice_);
    showContent();
    refresh();
}

void LibraryView::setTab(LibraryTab tab)
{
    // The same tab keeps its content; nothing is rebuilt.
    if (tab == tab_)
        return;
    tab_ = tab;
    showContent();
}

void LibraryView::showContent()
{
    // Deleting null does nothing, and a deleted widget leaves the layout, so the new content is
    // always appended after the notice.
    delete songs_;
    delete grid_;
    songs_ = nullptr;
    grid_ = nullptr;
    if (tab_ == LibraryTab::songs) {
        songs_ = new LibrarySongs(store_, this);
        column_->addWidget(songs_, 1);
    } else {
        grid_ = new TileGrid(store_, this);
        // The grid is filled at once rather than waiting for the next refresh.
        grid_->setItems(store_.state().library->collections(tab_));
        column_->addWidget(grid_, 1);
    }
}

void LibraryView::refresh()
{
    accountNotice_->setMessage(AccountMessage::forLibrary(store_.state()));
    for (const LibraryTab each : allLibraryTabs) {
        CaptionButton& button = tabButton(each);
        button.setColor(each == tab_ ? Theme::accent() : Theme::muted());
        // Every tab is made selectable, and only the current one is selected.
        button.setSelected(each == tab_);
    }
    if (songs_)
        songs_->refresh();
    if (grid_)
        grid_->setItems(store_.state().library->collections(tab_));
}

} // namespace qf
