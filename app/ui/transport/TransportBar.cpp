#include "app/ui/transport/TransportBar.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

namespace qf {

TransportBar::TransportBar(UiStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setFixedHeight(height);
    Theme::paintWindow(*this, Theme::canvas());
}

void TransportBar::refresh() {}

} // namespace qf
