#include "app/ui/root/RootView.h"

#include "app/ui/frame/Hairline.h"
#include "app/ui/frame/ScreenTitle.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/nowplaying/NowPlayingView.h"
#include "app/ui/root/NoticeBanner.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/root/TabOrder.h"
#include "app/ui/screens/CollectionView.h"
#include "app/ui/screens/HomeView.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/screens/OnboardingView.h"
#include "app/ui/screens/SearchView.h"
#include "app/ui/transport/TransportBar.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QStackedLayout>

#include <utility>

namespace qf {

namespace {

// A screen for the route, and how the root refreshes it.
template <class View, class... Payload>
QWidget* makeScreen(UiStore& store, QWidget* parent, std::function<void()>& refresh, const Payload&... payload)
{
    auto* view = new View(store, payload..., parent);
    refresh = [view] { view->refresh(); };
    return view;
}

// The now-playing page fades in; every other screen change is immediate.
void fadeIn(QWidget& screen)
{
    const Theme::Motion motion = Theme::motion();
    auto* effect = new QGraphicsOpacityEffect(&screen);
    effect->setOpacity(0);
    screen.setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", &screen);
    animation->setDuration(motion.milliseconds);
    animation->setEasingCurve(motion.curve);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QPropertyAnimation::finished, &screen,
                     [&screen] { screen.setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

bool RootView::showsOnboarding(AuthStatus auth, bool libraryLoaded)
{
    const bool noAccess =
        auth == AuthStatus::notDetermined || auth == AuthStatus::denied || auth == AuthStatus::restricted;
    return noAccess && !libraryLoaded;
}

RootView::RootView(UiStore& store, QWidget* parent)
    : QWidget(parent), store_(store), stack_(new QStackedLayout(this)), working_(new QWidget(this)),
      sidebar_(new Sidebar(store, working_)), screenHost_(new QVBoxLayout()),
      transport_(new TransportBar(store, working_))
{
    Theme::paintWindow(*this, Theme::canvas());

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addWidget(new Hairline(Qt::Vertical, working_));
    screenHost_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(screenHost_, 1);

    auto* column = new QVBoxLayout(working_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(new Hairline(Qt::Horizontal, working_));
    column->addWidget(transport_);

    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(working_);

    banner_ = new NoticeBanner(store, this);
    // The window starts with the focus on no control, so space plays until Tab picks one.
    setFocus(Qt::OtherFocusReason);
    refresh();
}

bool RootView::isShowingOnboarding() const
{
    return onboarding_ && stack_->currentWidget() == onboarding_;
}

void RootView::refresh()
{
    const AppState& state = store_.state();
    const bool onboarding = showsOnboarding(state.auth, state.libraryLoaded);
    if (onboarding != isShowingOnboarding())
        showGate(onboarding);
    if (onboarding) {
        onboarding_->refresh();
    } else {
        if (shownRoute_ != state.route)
            showRoute(state.route);
        sidebar_->refresh();
        refreshScreen_();
        transport_->refresh();
    }
    banner_->refresh();
}

void RootView::showGate(bool onboarding)
{
    if (onboarding) {
        onboarding_ = new OnboardingView(store_, this);
        stack_->addWidget(onboarding_);
        stack_->setCurrentWidget(onboarding_);
    } else {
        stack_->setCurrentWidget(working_);
        if (onboarding_) {
            if (onboarding_->isAncestorOf(QApplication::focusWidget()))
                setFocus(Qt::OtherFocusReason);
            stack_->removeWidget(onboarding_);
            delete onboarding_;
            onboarding_ = nullptr;
        }
    }
    banner_->raise();
}

void RootView::showRoute(const Route& route)
{
    // The first screen is no page the user opened: the window starts with the focus on no control.
    const bool opened = shownRoute_.has_value();
    const bool wasNowPlaying = shownRoute_ && std::holds_alternative<Route::NowPlaying>(shownRoute_->value);
    const bool sameLibrary = shownRoute_ && std::holds_alternative<Route::Library>(shownRoute_->value) &&
                             std::holds_alternative<Route::Library>(route.value);
    shownRoute_ = route;
    if (sameLibrary) {
        static_cast<LibraryView*>(screen_)->setTab(std::get<Route::Library>(route.value).tab);
        return;
    }
    QWidget* next = std::visit(
        [this](const auto& place) -> QWidget* {
            using Place = std::decay_t<decltype(place)>;
            if constexpr (std::is_same_v<Place, Route::Library>)
                return makeScreen<LibraryView>(store_, working_, refreshScreen_, place.tab);
            else if constexpr (std::is_same_v<Place, Route::Collection>)
                return makeScreen<CollectionView>(store_, working_, refreshScreen_, place.collection);
            else if constexpr (std::is_same_v<Place, Route::Home>)
                return makeScreen<HomeView>(store_, working_, refreshScreen_);
            else if constexpr (std::is_same_v<Place, Route::Search>)
                return makeScreen<SearchView>(store_, working_, refreshScreen_);
            else
                return makeScreen<NowPlayingView>(store_, working_, refreshScreen_);
        },
        route.value);
    QWidget* previous = std::exchange(screen_, next);
    screenHost_->addWidget(screen_);
    // A page chosen in the sidebar leaves the focus there, among the pages.
    if (opened && !sidebar_->isAncestorOf(window()->focusWidget()))
        enter(*screen_);
    if (previous) {
        // The focus leaves with the screen rather than passing to whatever control comes next.
        if (previous->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        // Later, as the old screen may still be inside one of its own handlers.
        previous->hide();
        previous->deleteLater();
    }
    if (std::holds_alternative<Route::NowPlaying>(route.value) && !wasNowPlaying)
        fadeIn(*screen_);
}

void RootView::enter(QWidget& screen)
{
    // Shown now, so a screen that puts the focus in its own place (the search field, a grid) has
    // done so; also while the window is inactive, where the focus waits for its return.
    screen.show();
    if (screen.isAncestorOf(window()->focusWidget()))
        return;
    QWidget* heading = nullptr;
    if (auto* nowPlaying = qobject_cast<NowPlayingView*>(&screen))
        heading = &nowPlaying->heading();
    else
        heading = screen.findChild<ScreenTitle*>();
    // Its title takes the focus, so the change of page is heard, and Tab goes on into the page.
    if (heading)
        heading->setFocus(Qt::OtherFocusReason);
}

bool RootView::focusNextPrevChild(bool next)
{
    const std::vector<QWidget*> areas = isShowingOnboarding()
                                            ? std::vector<QWidget*>{onboarding_, banner_}
                                            : std::vector<QWidget*>{sidebar_, banner_, screen_, transport_};
    return TabOrder::move(areas, next) || QWidget::focusNextPrevChild(next);
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    banner_->place();
}

} // namespace qf
