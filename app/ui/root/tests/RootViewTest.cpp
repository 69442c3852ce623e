/*
 * Tests RootView against a RecordingStore. Each test puts state into the store (through
 * `store.current` or `setState`), calls `refresh`, and reads back which screen or onboarding
 * widgets show. Buttons and keys are checked through the actions they leave in `store.sent`. The
 * onboarding gate is checked twice per case: once through the static `showsOnboarding` rule and
 * once on a live view. Tests that read focus or layout first show the window and wait until it is
 * active or exposed.
 */
#include "app/ui/root/RootView.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/nowplaying/NowPlayingView.h"
#include "app/ui/root/Sidebar.h"
#include "app/ui/screens/HomeView.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/screens/OnboardingView.h"
#include "app/ui/screens/SearchView.h"
#include "app/ui/testing/RecordingStore.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace qf {
namespace {

TEST(RootView, OnboardingGateOpensWithAccessOrALibrary)
{
    // A loaded library always hides onboarding. Without one, only notDetermined, denied and
    // restricted show it; unknown and authorized do not.
    const struct {
        AuthStatus auth;
        bool libraryLoaded;
        bool onboarding;
    } cases[] = {
        {AuthStatus::unknown, false, false},      {AuthStatus::unknown, true, false},
        {AuthStatus::notDetermined, false, true}, {AuthStatus::notDetermined, true, false},
        {AuthStatus::authorized, false, false},   {AuthStatus::authorized, true, false},
        {AuthStatus::denied, false, true},        {AuthStatus::denied, true, false},
        {AuthStatus::restricted, false, true},    {AuthStatus::restricted, true, false},
    };
    RecordingStore store;
    // One view serves every case, so the check also covers switching between onboarding and the
    // other screens through `refresh`.
    RootView root(store);
    for (const auto& c : cases) {
        // The static rule and the live view must agree on every row.
        EXPECT_EQ(RootView::showsOnboarding(c.auth, c.libraryLoaded), c.onboarding)
            << rawValue(c.auth) << " loaded " << c.libraryLoaded;
        // A fresh AppState for each case, so no field set by an earlier row carries over.
        AppState state;
        state.auth = c.auth;
        state.libraryLoaded = c.libraryLoaded;
        store.setState(state);
        root.refresh();
        EXPECT_EQ(root.isShowingOnboarding(), c.onboarding) << rawValue(c.auth) << " loaded " << c.libraryLoaded;
    }
}

TEST(RootView, OnboardingSaysWhyThereIsNoAccessAndTheButtonAsksForIt)
{
    RecordingStore store;
    // Set before construction: the test then reads `onboarding()` without a `refresh`, so the view
    // builds its first screen from the state it is given.
    store.current.auth = AuthStatus::notDetermined;
    RootView root(store);
    // A cramped size, so the hint and button fit checks below run where space is short.
    root.resize(820, 520);
    root.show();
    root.activateWindow();
    // `QApplication::focusWidget` only reports focus in the active window, so the focus checks
    // wait up to 60 s for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root, 60000));
    ASSERT_TRUE(root.onboarding());
    OnboardingView& onboarding = *root.onboarding();
    // With no reason and no sign-in address in the state, only Connect shows at first.
    EXPECT_TRUE(onboarding.hint().isHidden());
    EXPECT_TRUE(onboarding.cancelButton().isHidden());
    // The screen starts on its one action, so a screen reader names it at once.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_EQ(focused, &onboarding.connectButton())
        << (focused ? focused->metaObject()->className() : "nothing") << " has the focus";

    // Return goes to the focused Connect button, so exactly one ConnectTapped is recorded.
    QTest::keyClick(&onboarding, Qt::Key_Return);
    ASSERT_EQ(store.sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::ConnectTapped>(store.sent[0].value));

    // A given reason shows word for word whatever the status. With no reason (`std::nullopt`), the
    // fallback text in `shown` appears.
    const struct {
        AuthStatus auth;
        std::optional<std::string> reason;
        QString shown;
    } cases[] = {
        {AuthStatus::restricted,
         "Quillfern has no Apple Music developer token, the key from Apple's developer program that lets an app "
         "reach Apple Music. Put it in the environment variable QUILLFERN_DEVELOPER_TOKEN, or in "
         "~/.config/tolvane/Quillfern/tokens.json, or build Quillfern with -DQF_DEVELOPER_TOKEN=….",
         {}},
        {AuthStatus::denied, "The sign-in was cancelled in the browser, so Apple Music was not connected.", {}},
        {AuthStatus::notDetermined, "Apple Music no longer accepts your sign-in (HTTP 401).", {}},
        {AuthStatus::denied, std::nullopt, "Apple Music is not connected."},
    };
    for (const auto& c : cases) {
        // Copying `store.current` keeps every other field; each case changes only the status and
        // the reason.
        AppState state = store.current;
        state.auth = c.auth;
        state.authReason = c.reason;
        store.setState(state);
        root.refresh();
        // The expected text is the reason when one is set, otherwise the fallback.
        const QString expected = c.reason ? QString::fromStdString(*c.reason) : c.shown;
        EXPECT_FALSE(onboarding.hint().isHidden()) << expected.toStdString();
        EXPECT_EQ(onboarding.hint().text(), expected);
        EXPECT_TRUE(onboarding.hint().wordWrap());
        // The hint wraps within `hintWidth`, and its height must cover every wrapped line at that
        // width.
        EXPECT_LE(onboarding.hint().width(), OnboardingView::hintWidth);
        // Every wrapped line of it shows, also in the smallest window.
        EXPECT_GE(onboarding.hint().height(), onboarding.hint().heightForWidth(onboarding.hint().width()));
        // Connect must stay inside the onboarding view, even under the longest reason.
        EXPECT_LE(onboarding.connectButton().geometry().bottom(), onboarding.height()) << expected.toStdString();
        EXPECT_FALSE(onboarding.connectButton().isHidden());
    }
    // Sending an action changes no state in the recording store, so the second action is recorded
    // and onboarding stays.
    onboarding.connectButton().click();
    EXPECT_EQ(store.sent.size(), 2u);
    EXPECT_TRUE(root.isShowingOnboarding());
}

// A secret with nowhere to break at still shows whole within the column, and reads back as the one
// address it is.
TEST(RootView, ASignInAddressWithoutBreaksShowsWhole)
{
    RecordingStore store;
    store.current.auth = AuthStatus::notDetermined;
    // 72 letters in a row give the layout no place to break except by splitting the word.
    const QString address = QStringLiteral("http://127.0.0.1:40123/") + QString(72, QLatin1Char('Q')) + "/";
    store.current.signInAddress = address.toStdString();
    RootView root(store);
    root.resize(820, 620);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root, 60000));
    ASSERT_TRUE(root.onboarding());
    const QTextEdit& shown = root.onboarding()->address();
    // The text reads back unchanged, so wrapping added no characters to it.
    EXPECT_EQ(shown.toPlainText(), address);
    // No horizontal overflow: the widest line fits the viewport.
    EXPECT_LE(shown.document()->idealWidth(), shown.viewport()->width());
    EXPECT_GE(shown.viewport()->height(), shown.document()->size().height());
    // A document taller than 1.5 lines proves the unbroken address was split across lines.
    EXPECT_GT(shown.document()->documentLayout()->documentSize().height(), shown.fontMetrics().height() * 1.5)
        << "the address did not wrap";
}

TEST(RootView, OnboardingFollowsABrowserSignInAndCancelsIt)
{
    RecordingStore store;
    store.current.auth = AuthStatus::notDetermined;
    // A sign-in address in the state switches onboarding into its in-browser mode.
    store.current.signInAddress = "http://127.0.0.1:40123/Zm9vYmFy/";
    RootView root(store);
    root.resize(820, 520);
    root.show();
    root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root, 60000));
    ASSERT_TRUE(root.onboarding());
    OnboardingView& onboarding = *root.onboarding();
    // The default hint is used because no notice is set yet.
    EXPECT_TRUE(onboarding.hint().text().startsWith(QStringLiteral("Continue in your browser…")));
    EXPECT_FALSE(onboarding.address().isHidden());
    EXPECT_EQ(onboarding.address().toPlainText(), QStringLiteral("http://127.0.0.1:40123/Zm9vYmFy/"));
    // The address can be selected, so it can be copied into a browser by hand.
    EXPECT_TRUE(onboarding.address().textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(onboarding.connectButton().isHidden());
    EXPECT_FALSE(onboarding.cancelButton().isHidden());
    // Cancel takes the focus while Connect is hidden.
    EXPECT_EQ(QApplication::focusWidget(), &onboarding.cancelButton());
    EXPECT_LE(onboarding.cancelButton().geometry().bottom(), onboarding.height());
    // What the user should know of the sign-in takes the hint's place, above the address.
    store.current.signInNotice = "Quillfern opened no browser for the sign-in.";
    root.refresh();
    EXPECT_EQ(onboarding.hint().text(), QStringLiteral("Quillfern opened no browser for the sign-in. If no browser "
                                                       "window appeared, open this address:"));
    EXPECT_FALSE(onboarding.address().isHidden());
    // The notice is cleared again so the cancel steps below start from the plain in-browser state.
    store.current.signInNotice.reset();
    root.refresh();

    // The store does not change, so Cancel still holds focus and Return sends a second
    // CancelSignIn.
    onboarding.cancelButton().click();
    QTest::keyClick(&onboarding, Qt::Key_Return);
    ASSERT_EQ(store.sent.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Action::CancelSignIn>(store.sent[0].value));
    EXPECT_TRUE(std::holds_alternative<Action::CancelSignIn>(store.sent[1].value));

    // The sign-in ended: its reason shows and Connect is back.
    store.current.auth = AuthStatus::denied;
    store.current.signInAddress.reset();
    store.current.authReason = "The sign-in was cancelled, so Apple Music was not connected.";
    root.refresh();
    EXPECT_EQ(onboarding.hint().text(), QStringLiteral("The sign-in was cancelled, so Apple Music was not connected."));
    EXPECT_TRUE(onboarding.address().isHidden());
    EXPECT_FALSE(onboarding.connectButton().isHidden());
    EXPECT_TRUE(onboarding.cancelButton().isHidden());
    // Hiding the focused Cancel must move focus to Connect rather than leave it nowhere.
    EXPECT_EQ(QApplication::focusWidget(), &onboarding.connectButton()) << "the focus left with Cancel";
}

TEST(RootView, EachRouteShowsItsScreen)
{
    RecordingStore store;
    RootView root(store);
    // The default route shows Home.
    EXPECT_NE(qobject_cast<HomeView*>(root.screen()), nullptr);

    store.current.route = Route::Library{LibraryTab::albums};
    root.refresh();
    auto* library = qobject_cast<LibraryView*>(root.screen());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->tab(), LibraryTab::albums);
    store.current.route = Route::Library{LibraryTab::songs};
    root.refresh();
    // Changing only the library tab keeps the same LibraryView and switches its tab.
    EXPECT_EQ(root.screen(), library);
    EXPECT_EQ(library->tab(), LibraryTab::songs);

    store.current.route = Route::Search{};
    root.refresh();
    EXPECT_NE(qobject_cast<SearchView*>(root.screen()), nullptr);
    // Pages other than now-playing get no fade effect.
    EXPECT_EQ(root.screen()->graphicsEffect(), nullptr);
    store.current.route = Route::NowPlaying{};
    root.refresh();
    EXPECT_NE(qobject_cast<NowPlayingView*>(root.screen()), nullptr);
    // Only the now-playing page fades in, and it ends fully shown.
    EXPECT_NE(root.screen()->graphicsEffect(), nullptr);
    // The fade effect is removed once the animation ends, so the page is left fully opaque.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.screen()->graphicsEffect() == nullptr; }, 60000));
}

} // namespace
} // namespace qf
