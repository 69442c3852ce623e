#include "app/ui/panels/ShortcutsPanel.h"

#include "app/ui/frame/Theme.h"
#include "app/ui/frame/WindowPlacement.h"
#include "app/ui/panels/ShortcutList.h"

#include <QVBoxLayout>
#include <QWidget>

namespace qf {
namespace {

QWidget* makePanel()
{
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel->setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    Theme::paintWindow(*panel, Theme::canvas());
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(new ShortcutList(panel));
    // As high as the list needs at the panel's one width.
    panel->setFixedSize(ShortcutsPanel::width, content->hasHeightForWidth()
                                                   ? content->heightForWidth(ShortcutsPanel::width)
                                                   : content->sizeHint().height());
    WindowPlacement::centre(*panel);
    return panel;
}

} // namespace

void ShortcutsPanel::show()
{
    static QWidget* const panel = makePanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace qf
