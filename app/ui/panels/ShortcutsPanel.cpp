/*
 * Creates the "Keyboard Shortcuts" window on first use and reuses it afterwards. makePanel wraps a
 * ShortcutList in a tool window, sizes the window to the list, centres it and lets Escape close
 * it. show keeps that window in a function-local static, so every later call only shows, raises
 * and activates the same window. Its position is set only when it is created, so it reappears
 * wherever the user last left it.
 */
#include "app/ui/panels/ShortcutsPanel.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/ToolWindow.h"
#include "app/ui/frame/WindowPlacement.h"
#include "app/ui/panels/ShortcutList.h"

#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace qf {
namespace {

QWidget* makePanel()
{
    auto* panel = new ToolWindow(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    // Closing this panel must not end the application, even when it is the last window open.
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    Theme::paintWindow(*panel, Theme::canvas());
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(new ShortcutList(panel));
    // Its usual width, or wider where a row needs more, and as high as the list needs.
    const QSize needed = content->sizeHint();
    // The list's size hint decides the size: a hint 320 wide gives 360, a hint 410 wide gives 410,
    // and the height is always the hint's height.
    panel->setFixedSize(std::max(ShortcutsPanel::width, needed.width()), needed.height());
    WindowPlacement::centre(*panel);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
    QObject::connect(escape, &QShortcut::activated, panel, &QWidget::close);
    return panel;
}

} // namespace

void ShortcutsPanel::show()
{
    // Initialised once, on the first call; later calls skip makePanel, so the window is never
    // re-centred or rebuilt.
    static QWidget* const panel = makePanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace qf
