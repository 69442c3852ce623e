#pragma once

#include <QWidget>

namespace qf {

// A window of its own beside the main one (the mini and notch players, Keyboard Shortcuts). To
// assistive technologies it is a window named by its title, where a plain widget would be an
// unnamed filler at the top of the application.
class ToolWindow : public QWidget {
    Q_OBJECT

public:
    explicit ToolWindow(Qt::WindowFlags flags);
};

} // namespace qf
