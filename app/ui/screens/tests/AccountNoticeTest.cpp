/*
 * Checks that the account notice inside the library and search screens follows the store's state
 * through a fixed sequence: hidden while authorized, a failed library load with Retry, a sign-in
 * in progress with its address and Cancel, a sign-in notice placed before that address, an auth
 * reason with Connect, and hidden again. A table of screen factories lets one test body run
 * against both screens. Each stage edits store.current, calls the screen's refresh and reads the
 * notice's labels and button. store.sent records what a click dispatches. The stages depend on
 * their order, because each one starts from the state the previous one left.
 */
#include "app/ui/screens/AccountNotice.h"
#include "app/ui/frame/PillButton.h"
#include "app/ui/screens/LibraryView.h"
#include "app/ui/screens/SearchView.h"
#include "app/ui/testing/RecordingStore.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace qf {
namespace {

// Pairs a name, used in failure messages, with a factory that builds a screen on a given store.
// The factory returns the screen as a plain QWidget, so the loop can own it, together with a
// pointer to the notice inside it.
struct Screen {
    const char* name;
    std::function<std::pair<QWidget*, AccountNotice*>(RecordingStore&)> make;
};

const Screen screens[] = {
    {"library",
     [](RecordingStore& store) -> std::pair<QWidget*, AccountNotice*> {
         // The view is created without a parent, so the loop must take ownership of it.
         auto* view = new LibraryView(store, LibraryTab::songs);
         return {view, &view->accountNotice()};
     }},
    {"search",
     [](RecordingStore& store) -> std::pair<QWidget*, AccountNotice*> {
         auto* view = new SearchView(store);
         return {view, &view->accountNotice()};
     }},
};

// The library and search screens say in place why the library is missing or stale, with the way on.
TEST(AccountNotice, LibraryAndSearchShowAFailedLoadAccessAndASignInInPlace)
{
    // A fresh store for each screen keeps the actions one screen sends out of the other screen's
    // size check.
    for (const Screen& screen : screens) {
        RecordingStore store;
        store.current.auth = AuthStatus::authorized;
        auto [view, notice] = screen.make(store);
        // owner is declared after store, so the view, which is built on that store, is destroyed
        // first at the end of each pass.
        std::unique_ptr<QWidget> owner(view);
        // The table keeps only a QWidget, so the concrete type is recovered with qobject_cast;
        // anything that is not a LibraryView is treated as a SearchView.
        auto refresh = [&] {
            if (auto* library = qobject_cast<LibraryView*>(view))
                library->refresh();
            else
                static_cast<SearchView*>(view)->refresh();
        };
        EXPECT_TRUE(notice->isHidden()) << screen.name;

        store.current.libraryLoad = LoadStatus{false, "Apple Music could not be reached."};
        refresh();
        EXPECT_FALSE(notice->isHidden()) << screen.name;
        // The notice puts a fixed library wording in front of the load's reason.
        EXPECT_EQ(notice->text().text(),
                  QStringLiteral("Your library could not be loaded: Apple Music could not be reached."));
        EXPECT_EQ(notice->button().text(), QStringLiteral("Retry"));
        notice->button().click();
        ASSERT_EQ(store.sent.size(), 1u) << screen.name;
        EXPECT_TRUE(std::holds_alternative<Action::Retry>(store.sent.back().value));

        // The library load is still failed here, yet the sign-in text replaces it, so a sign-in in
        // progress takes precedence over the failure. The address shows in its own label.
        store.current.auth = AuthStatus::notDetermined;
        store.current.signInAddress = "http://127.0.0.1:40123/c2VjcmV0/";
        refresh();
        EXPECT_TRUE(notice->text().text().startsWith(QStringLiteral("Continue in your browser…")));
        EXPECT_FALSE(notice->address().isHidden());
        EXPECT_EQ(notice->address().text(), QStringLiteral("http://127.0.0.1:40123/c2VjcmV0/"));
        EXPECT_EQ(notice->button().text(), QStringLiteral("Cancel"));
        notice->button().click();
        EXPECT_TRUE(std::holds_alternative<Action::CancelSignIn>(store.sent.back().value));
        // A sign-in notice replaces only the leading sentence. The address label keeps the same
        // text.
        store.current.signInNotice = "Someone else on this computer tried to reach the sign-in and was turned away.";
        refresh();
        EXPECT_EQ(notice->text().text(),
                  QStringLiteral("Someone else on this computer tried to reach the sign-in and was turned away. If no "
                                 "browser window appeared, open this address:"));
        EXPECT_EQ(notice->address().text(), QStringLiteral("http://127.0.0.1:40123/c2VjcmV0/"));

        // With no address and no sign-in notice, only authReason is left. It is shown verbatim,
        // the address label hides, and the button becomes Connect.
        store.current.signInAddress.reset();
        store.current.signInNotice.reset();
        store.current.authReason = "The sign-in was cancelled, so Apple Music was not connected.";
        refresh();
        EXPECT_EQ(notice->text().text(),
                  QStringLiteral("The sign-in was cancelled, so Apple Music was not connected."));
        EXPECT_TRUE(notice->address().isHidden());
        EXPECT_EQ(notice->button().text(), QStringLiteral("Connect Apple Music"));

        // auth, authReason and libraryLoad must all be reset. A default LoadStatus carries no
        // failure, so the notice hides.
        store.current.auth = AuthStatus::authorized;
        store.current.authReason.reset();
        store.current.libraryLoad = LoadStatus{};
        refresh();
        EXPECT_TRUE(notice->isHidden()) << screen.name;
    }
}

} // namespace
} // namespace qf
