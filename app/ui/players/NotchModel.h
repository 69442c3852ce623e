#pragma once

#include "app/ui/players/NotchGeometry.h"

#include <QObject>

namespace qf {

// The two values the notch player's views follow: whether the card is open, and the measures of
// the screen it sits on. Each tells only when it really changes. Main thread only.
class NotchModel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    const NotchGeometry& geometry() const { return geometry_; }
    void setGeometry(const NotchGeometry& geometry);

signals:
    void expandedChanged(bool expanded);
    void geometryChanged();

private:
    bool expanded_ = false;
    NotchGeometry geometry_;
};

} // namespace qf
