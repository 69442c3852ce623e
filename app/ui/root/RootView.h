#pragma once

#include "core/AuthStatus.h"
#include "core/Route.h"

#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace qf {

class NoticeBanner;
class OnboardingView;
class Sidebar;
class TransportBar;
class UiStore;

// The whole content of the main window: onboarding until there is access or a library, otherwise
// the sidebar, the screen of the current route and the transport bar, with the notice banner
// floating over everything. Refreshed top-down once per event-loop pass by its window.
class RootView : public QWidget {
    Q_OBJECT

public:
    // Onboarding shows only while access is missing (not merely unknown) and no library is loaded.
    static bool showsOnboarding(AuthStatus auth, bool libraryLoaded);

    explicit RootView(UiStore& store, QWidget* parent = nullptr);

    void refresh();

    bool isShowingOnboarding() const;
    QWidget* screen() const { return screen_; }
    Sidebar& sidebar() { return *sidebar_; }
    NoticeBanner& banner() { return *banner_; }
    OnboardingView* onboarding() const { return onboarding_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showGate(bool onboarding);
    void showRoute(const Route& route);
    // Puts the focus on a page that opened.
    void enter(QWidget& screen);

    UiStore& store_;
    QStackedLayout* stack_;
    QWidget* working_;
    Sidebar* sidebar_;
    QVBoxLayout* screenHost_;
    TransportBar* transport_;
    NoticeBanner* banner_;
    OnboardingView* onboarding_ = nullptr;
    QWidget* screen_ = nullptr;
    std::function<void()> refreshScreen_;
    std::optional<Route> shownRoute_;
};

} // namespace qf
