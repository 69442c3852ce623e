#include "app/ui/screens/SearchView.h"

#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/UiStore.h"

#include <QVBoxLayout>

namespace qf {

SearchView::SearchView(UiStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new ScreenTitle(QStringLiteral("Search"), std::nullopt, this));
    layout->addStretch(1);
}

void SearchView::refresh() {}

} // namespace qf
