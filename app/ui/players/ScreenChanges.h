#pragma once

#include <QObject>

class QScreen;

namespace qf {

// Tells when anything about the screens changes: one added or removed, another made primary, or
// a screen's size, position or available area (a top bar appearing, a resolution change).
class ScreenChanges : public QObject {
    Q_OBJECT

public:
    explicit ScreenChanges(QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch(QScreen* screen);
};

} // namespace qf
