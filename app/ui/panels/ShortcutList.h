#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace qf {

// The shortcuts panel's content: what each key does, key beside meaning, one row per shortcut.
// The keys are the ones the menus bind, written as this system writes them.
class ShortcutList : public QWidget {
    Q_OBJECT

public:
    struct Row {
        // Alternative keys are separated by two spaces.
        QString keys;
        QString description;
        bool operator==(const Row&) const = default;
    };

    static std::vector<Row> rows();

    explicit ShortcutList(QWidget* parent = nullptr);
};

} // namespace qf
