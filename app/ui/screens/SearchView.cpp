/*
 * Builds the search page and keeps it in step with the store's search state. The constructor lays
 * out the field, a hairline, the account notice and a scroll area that holds the suggestion row
 * over a vertical splitter with the library and Apple Music sections, then calls refresh once.
 * After each state change, refresh is the entry point: it brings the field's text in line, hides
 * the results for an empty query, and otherwise passes the suggestions and both result lists down
 * to their widgets. The suggestion buttons are rebuilt only when the first few suggestions change.
 * fitSuggestions hides the buttons that do not fit, both after each rebuild and whenever the event
 * filter sees the row resized.
 */
#include "app/ui/screens/SearchView.h"

#include "app/ui/frame/Hairline.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/screens/CaptionButton.h"
#include "app/ui/screens/SearchSection.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace qf {

SearchView::SearchView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), field_(new QLineEdit(this)), accountNotice_(new AccountNotice(store, this)),
      results_(new QScrollArea(this)), suggestionRow_(new QWidget(results_)),
      suggestionLayout_(new QHBoxLayout(suggestionRow_)), panes_(new QSplitter(Qt::Vertical, results_)),
      library_(
          new SearchSection(QStringLiteral("In your library"), QStringLiteral("Songs in your library"), store, panes_)),
      catalog_(new SearchSection(QStringLiteral("Apple Music"), QStringLiteral("Songs on Apple Music"), store, panes_))
{
    field_->setObjectName(QStringLiteral("search-field"));
    field_->setAccessibleName(QStringLiteral("Search"));
    field_->setPlaceholderText(QStringLiteral("Search your library and Apple Music"));
    field_->setFrame(false);
    field_->setFont(Theme::Fonts::display(34));
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Theme::canvas());
    palette.setColor(QPalette::Text, Theme::text());
    palette.setColor(QPalette::PlaceholderText, Theme::muted());
    field_->setPalette(palette);
    // Only the user's edits are sent; the text the store sends back never echoes.
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { store_.send(Action::SearchChanged{text.toStdString()}); });

    // The left margin is 24 less the button's padding, so the first caption's text lines up with
    // the field's text at 24.
    suggestionLayout_->setContentsMargins(24 - CaptionButton::horizontalPadding, 0, 24, 0);
    // 24 between the captions, their padding for the focus ring included.
    suggestionLayout_->setSpacing(24 - 2 * CaptionButton::horizontalPadding);
    // The suggestions that do not fit the width are left out rather than cut at the edge.
    suggestionRow_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The row's resizes reach eventFilter, which fits the suggestions again to the new width.
    suggestionRow_->installEventFilter(this);
    // This stretch stays the layout's last item: showSuggestions inserts the buttons ahead of it
    // by position, so they pack to the left.
    suggestionLayout_->addStretch(1);

    // Neither pane can be dragged down to nothing; each keeps at least its section's minimum size.
    panes_->setChildrenCollapsible(false);
    panes_->setHandleWidth(7);
    panes_->addWidget(library_);
    panes_->addWidget(catalog_);
    // Equal stretch factors split any spare height evenly between the two panes.
    panes_->setStretchFactor(0, 1);
    panes_->setStretchFactor(1, 1);

    // The panes fill the page; in a window too low for both with their tiles and a few songs, the
    // results scroll as a whole instead of being squeezed over one another.
    auto* resultsContent = new QWidget(results_);
    Theme::paintWindow(*resultsContent, Theme::canvas());
    auto* resultsColumn = new QVBoxLayout(resultsContent);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(12);
    resultsColumn->addWidget(suggestionRow_);
    resultsColumn->addWidget(panes_, 1);
    results_->setFrameShape(QFrame::NoFrame);
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is sized to the viewport while it can be, so the area scrolls vertically only
    // when the viewport is lower than the content's minimum.
    results_->setWidgetResizable(true);
    results_->setFocusPolicy(Qt::NoFocus);
    Theme::paintWindow(*results_, Theme::canvas());
    results_->setWidget(resultsContent);

    auto* hairline = new Hairline(Qt::Horizontal, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(12);
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setContentsMargins(24, 0, 24, 0);
    fieldRow->addWidget(field_);
    column->addLayout(fieldRow);
    auto* hairlineRow = new QHBoxLayout();
    hairlineRow->setContentsMargins(24, 0, 24, 0);
    hairlineRow->addWidget(hairline);
    column->addLayout(hairlineRow);
    column->addWidget(accountNotice_);
    column->addWidget(results_, 1);
    column->addStretch(0);
    // Fills the field, notice and panes from the store's current state at once, rather than
    // waiting for the next state change.
    refresh();
}

void SearchView::refresh()
{
    // The notice is set before the empty-query return, so it follows the state whatever the query
    // is.
    accountNotice_->setMessage(AccountMessage::forSearch(store_.state()));
    const SearchState& search = store_.state().search;
    const QString query = QString::fromStdString(search.query);
    // Set only when it differs, so typing keeps the cursor where it is.
    if (field_->text() != query)
        field_->setText(query);
    // An empty query hides the whole results area and leaves the suggestions and sections as they
    // were until text returns.
    results_->setHidden(search.query.empty());
    if (search.query.empty())
        return;
    showSuggestions(search.suggestions);
    // Library results are never passed as pending or failed, so that caption always shows a count.
    library_->refresh(search.library, search.libraryCollections, false);
    // Any catalog failure shows as not searched instead of a count; while pending, the caption
    // says the search is running.
    catalog_->refresh(search.catalogSongs, search.catalogCollections, search.catalogPending,
                      search.catalogFailure.has_value());
}

void SearchView::showSuggestions(const std::vector<std::string>& suggestions)
{
    // Takes at most the first shownSuggestions entries: eight suggestions give five buttons, three
    // give three.
    const std::vector<std::string> shown(suggestions.begin(),
                                         suggestions.begin() + std::min(suggestions.size(), shownSuggestions));
    // Visibility is set before the early return below, so it follows the list even when the
    // buttons stay.
    suggestionRow_->setHidden(shown.empty());
    // An unchanged list keeps its buttons, so a keystroke that leaves the suggestions the same
    // rebuilds nothing and leaves a focused suggestion focused.
    if (shown == shownSuggestions_)
        return;
    shownSuggestions_ = shown;
    // Deleting a widget also takes it out of its layout; the list is cleared so that
    // fitSuggestions sees only the new buttons.
    for (CaptionButton* button : suggestionButtons_)
        delete button;
    suggestionButtons_.clear();
    int position = 0;
    for (const std::string& suggestion : shown) {
        auto* button = new CaptionButton(QString::fromStdString(suggestion), 10, suggestionRow_);
        button->setObjectName(QStringLiteral("suggestion"));
        button->setAccessibleName(QString::fromStdString(suggestion));
        // The suggestion is captured by value, so a click sends its own text as the new query,
        // just as an edit in the field does.
        connect(button, &CaptionButton::clicked, this,
                [this, suggestion] { store_.send(Action::SearchChanged{suggestion}); });
        // position counts up from 0, placing the buttons in the suggestions' order ahead of the
        // trailing stretch.
        suggestionLayout_->insertWidget(position++, button);
        suggestionButtons_.push_back(button);
    }
    // Fits them now, because rebuilding the buttons does not by itself resize the row.
    fitSuggestions();
}

// Goes through the buttons in order, adding each one's hint width plus the spacing; a button shows
// only if it ends within the room. Room 400, widths 150 each, spacing 12: 150 fits, 312 fits, 474
// does not, so the third is hidden.
void SearchView::fitSuggestions()
{
    const QMargins margins = suggestionLayout_->contentsMargins();
    const int room = suggestionRow_->width() - margins.left() - margins.right();
    int used = 0;
    for (CaptionButton* button : suggestionButtons_) {
        const int width = button->sizeHint().width();
        const bool fits = used + width <= room;
        button->setVisible(fits);
        used += width + suggestionLayout_->spacing();
    }
}

bool SearchView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on and never consumed; the row only gets fitted again at its new width.
    if (watched == suggestionRow_ && event->type() == QEvent::Resize)
        fitSuggestions();
    return QWidget::eventFilter(watched, event);
}

void SearchView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the page is shown, the field takes the focus, so typing starts a search at once.
    field_->setFocus(Qt::OtherFocusReason);
}

} // namespace qf
