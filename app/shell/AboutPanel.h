#pragma once

#include <QString>

class QWidget;

namespace qf {

// The standard About box: name and version from the application, and the credits.
struct AboutPanel {
    // Three paragraphs: what the player is, the trademark notice, the font and skin-parsing credits.
    static QString credits();
    static void show(QWidget* parent = nullptr);
};

} // namespace qf
