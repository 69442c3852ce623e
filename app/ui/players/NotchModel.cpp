/*
 * Each setter stores its value and emits its signal only when the new value differs, so setting an
 * equal value again notifies no one.
 */
#include "app/ui/players/NotchModel.h"

namespace qf {

void NotchModel::setExpanded(bool expanded)
{
    if (expanded == expanded_) {
        return;
    }
    expanded_ = expanded;
    emit expandedChanged(expanded_);
}

void NotchModel::setGeometry(const NotchGeometry& geometry)
{
    if (geometry == geometry_) {
        return;
    }
    geometry_ = geometry;
    emit geometryChanged();
}

} // namespace qf
