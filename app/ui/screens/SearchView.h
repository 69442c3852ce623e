#pragma once

#include <QScrollArea>
#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QHBoxLayout;
class QSplitter;

namespace qf {

class AccountNotice;
class CaptionButton;
class SearchSection;
class UiStore;

// The search page: one large field whose every edit goes to the store, then, for a query that is
// not empty, up to five suggestions and the results from the library and from Apple Music in two
// panes the user can resize.
class SearchView : public QWidget {
    Q_OBJECT

public:
    static constexpr std::size_t shownSuggestions = 5;

    explicit SearchView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

    QLineEdit& field() { return *field_; }
    // Hidden while the query is empty.
    QWidget& results() { return *results_; }
    const std::vector<CaptionButton*>& suggestions() const { return suggestionButtons_; }
    SearchSection& librarySection() { return *library_; }
    SearchSection& catalogSection() { return *catalog_; }
    // Why the library cannot be searched, with the way on; shown whatever the query.
    AccountNotice& accountNotice() { return *accountNotice_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSuggestions(const std::vector<std::string>& suggestions);
    // Shows the suggestions, in order, that fit the row's width.
    void fitSuggestions();

    UiStore& store_;
    QLineEdit* field_;
    AccountNotice* accountNotice_;
    QScrollArea* results_;
    QWidget* suggestionRow_;
    QHBoxLayout* suggestionLayout_;
    std::vector<std::string> shownSuggestions_;
    std::vector<CaptionButton*> suggestionButtons_;
    QSplitter* panes_;
    SearchSection* library_;
    SearchSection* catalog_;
};

} // namespace qf
