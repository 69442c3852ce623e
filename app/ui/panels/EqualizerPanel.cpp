/*
 * On its first call, builds a tool window holding an equalizer view over the shared equalizer;
 * every call then flips that window's visibility. The window has no parent and is kept for the
 * rest of the process. WA_QuitOnClose is false so that closing it never ends the application.
 */
#include "app/ui/panels/EqualizerPanel.h"

#include "app/engine/Equalizer.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/panels/EqualizerView.h"

#include <QVBoxLayout>
#include <QWidget>

namespace qf {

QWidget& EqualizerPanel::toggle()
{
    static QWidget* panel = [] {
        auto* window = new QWidget(nullptr, Qt::Tool);
        window->setWindowTitle(QStringLiteral("Equalizer"));
        window->setAttribute(Qt::WA_QuitOnClose, false);
        Theme::paintWindow(*window, Theme::canvas());
        auto* stack = new QVBoxLayout(window);
        stack->setContentsMargins(20, 16, 20, 16);
        stack->addWidget(new EqualizerView(Equalizer::shared(), window));
        window->setFixedWidth(340);
        return window;
    }();
    panel->setVisible(!panel->isVisible());
    // When it has just been shown, it is raised and activated so it comes to the front.
    if (panel->isVisible()) {
        panel->raise();
        panel->activateWindow();
    }
    return *panel;
}

} // namespace qf
