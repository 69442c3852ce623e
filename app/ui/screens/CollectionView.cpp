#include "app/ui/screens/CollectionView.h"

#include "app/ui/frame/MonoLabel.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

#include <QVBoxLayout>

namespace qf {

CollectionView::CollectionView(UiStore& store, Collection collection, QWidget* parent)
    : QWidget(parent), store_(store), collection_(std::move(collection))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(6);
    layout->addWidget(new MonoLabel(QString::fromUtf8(rawValue(collection_.kind())), 10, Theme::muted(), this));
    layout->addWidget(new ScreenTitle(QString::fromStdString(collection_.title()),
                                      QString::fromStdString(collection_.subtitle()), this));
    layout->addStretch(1);
}

void CollectionView::refresh() {}

} // namespace qf
