#include "app/diagnostics/QuietScreen.h"

#include <QLabel>
#include <QWidget>

namespace qf {
namespace {

// The first visible widget of that name in the window: views that are not shown keep theirs.
const QWidget* visible(const QWidget* window, const QString& name)
{
    if (!window) {
        return nullptr;
    }
    for (const QWidget* view : window->findChildren<QWidget*>(name)) {
        if (view->isVisible()) {
            return view;
        }
    }
    return nullptr;
}

// The text of the notice a page shows in place of its content: its first label with text.
std::string noticeText(const QWidget& notice)
{
    for (const QLabel* label : notice.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            return label->text().toStdString();
        }
    }
    return {};
}

} // namespace

std::optional<std::string> QuietScreen::astray(const AppState& state, const QWidget* window, const std::string& mode)
{
    if (mode != "cpu-onboarding" && mode != "cpu-home") {
        return std::nullopt;
    }
    if (!window || !window->isVisible()) {
        return "the main window was not on screen";
    }
    const bool onboarding = visible(window, QStringLiteral("onboarding-hint")) != nullptr;
    if (mode == "cpu-onboarding") {
        return onboarding ? std::nullopt : std::optional<std::string>("onboarding was not on screen");
    }
    if (onboarding) {
        return "onboarding was on screen, not Home";
    }
    if (!std::holds_alternative<Route::Home>(state.route.value)) {
        return "Home was not on screen";
    }
    if (const QWidget* notice = visible(window, QStringLiteral("account-notice"))) {
        return "Home showed \"" + noticeText(*notice) + "\" instead of its shelves";
    }
    if (!state.libraryLoaded || state.libraryLoad.running) {
        return "the library was still loading";
    }
    if (state.homeLoad.running) {
        return "Home was still loading";
    }
    return std::nullopt;
}

} // namespace qf
