/*
 * Turns each AppCommand into one effect. Playback and navigation become actions sent to the
 * AppStore, window and panel commands run the optional hooks, the login item is changed through
 * LoginItem, and edit commands are invoked on whichever widget has keyboard focus. The menus ask
 * isEnabled and isChecked for their state. Both read the store's authorization and the login item
 * afresh on each call, so nothing is cached here.
 */
#include "app/shell/AppCommands.h"

#include "app/store/AppStore.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace qf {

AppCommands::AppCommands(AppStore& store, Hooks hooks, LoginItem loginItem)
    : store_(store), hooks_(std::move(hooks)), loginItem_(std::move(loginItem))
{}

// Hooks the delegate left empty make their command do nothing, instead of throwing
// std::bad_function_call.
void AppCommands::call(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

void AppCommands::perform(AppCommand command)
{
    switch (command) {
    // Connect and search first bring the main window forward and only then send the action, so the
    // result shows in that window even when the command came while it was hidden.
    case AppCommand::connectAppleMusic:
        call(hooks_.showMain);
        store_.send(Action::ConnectTapped{});
        break;
    case AppCommand::disconnectAppleMusic:
        store_.send(Action::DisconnectTapped{});
        break;
    case AppCommand::goHome:
        store_.send(Action::Navigate{Route::Home{}});
        break;
    case AppCommand::goLibrary:
        // The library route always opens on its songs tab.
        store_.send(Action::Navigate{Route::Library{LibraryTab::songs}});
        break;
    case AppCommand::goSearch:
        call(hooks_.showMain);
        store_.send(Action::Navigate{Route::Search{}});
        break;
    case AppCommand::goNowPlaying:
        store_.send(Action::Navigate{Route::NowPlaying{}});
        break;
    case AppCommand::goBack:
        store_.send(Action::Back{});
        break;
    case AppCommand::togglePlay:
        store_.send(Action::TogglePlayPause{});
        break;
    case AppCommand::next:
        store_.send(Action::Next{});
        break;
    case AppCommand::previous:
        store_.send(Action::Previous{});
        break;
    case AppCommand::shuffle:
        store_.send(Action::ToggleShuffle{});
        break;
    case AppCommand::cycleRepeat:
        store_.send(Action::CycleRepeat{});
        break;
    case AppCommand::showMain:
        call(hooks_.showMain);
        break;
    case AppCommand::toggleMiniPlayer:
        call(hooks_.toggleMiniPlayer);
        break;
    case AppCommand::toggleNotchPlayer:
        call(hooks_.toggleNotchPlayer);
        break;
    case AppCommand::toggleLoginItem:
        toggleLoginItem();
        break;
    case AppCommand::showShortcuts:
        call(hooks_.showShortcuts);
        break;
    case AppCommand::showAbout:
        call(hooks_.showAbout);
        break;
    case AppCommand::checkForUpdates:
        call(hooks_.checkForUpdates);
        break;
    case AppCommand::hide:
        call(hooks_.hide);
        break;
    case AppCommand::terminate:
        QCoreApplication::quit();
        break;
    case AppCommand::minimize:
        // With no active window, for example while another application is in front, minimize and
        // close do nothing.
        if (QWidget* window = QApplication::activeWindow()) {
            window->showMinimized();
        }
        break;
    case AppCommand::close:
        if (QWidget* window = QApplication::activeWindow()) {
            window->close();
        }
        break;
    case AppCommand::undo:
    case AppCommand::cut:
    case AppCommand::copy:
    case AppCommand::paste:
    case AppCommand::selectAll:
        performOnFocus(command);
        break;
    }
}

bool AppCommands::isEnabled(AppCommand command) const
{
    // Only AuthStatus::authorized counts as connected. Any other status enables Connect and
    // disables Disconnect.
    const bool connected = store_.state().auth == AuthStatus::authorized;
    switch (command) {
    case AppCommand::connectAppleMusic:
        return !connected;
    case AppCommand::disconnectAppleMusic:
        return connected;
    default:
        return true;
    }
}

bool AppCommands::isChecked(AppCommand command) const
{
    switch (command) {
    case AppCommand::toggleLoginItem:
        return loginItem_.isEnabled();
    case AppCommand::toggleNotchPlayer:
        // An unset isNotchPlayerOn hook reads as unchecked rather than calling an empty function.
        return hooks_.isNotchPlayerOn && hooks_.isNotchPlayerOn();
    default:
        return false;
    }
}

void AppCommands::toggleLoginItem()
{
    // Reads the current state rather than a cached one, so the toggle matches what isChecked
    // showed. A LoginItem::Error from the check or the change becomes a notice in the store, with
    // the error's text after the fixed sentence. Other exceptions pass through.
    try {
        if (loginItem_.isEnabled()) {
            loginItem_.disable();
        } else {
            loginItem_.enable();
        }
    } catch (const LoginItem::Error& error) {
        store_.send(Action::ShowNotice{std::string("Start at Login could not be changed. ") + error.what()});
    }
}

// Text fields and editors have these as slots; other widgets simply do not answer.
void AppCommands::performOnFocus(AppCommand command)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return;
    }
    // Only the five edit commands reach here, so anything not matched by the first four picks
    // selectAll.
    const char* slot = command == AppCommand::undo    ? "undo"
                       : command == AppCommand::cut   ? "cut"
                       : command == AppCommand::copy  ? "copy"
                       : command == AppCommand::paste ? "paste"
                                                      : "selectAll";
    const QByteArray signature = QByteArray(slot) + "()";
    // The method is looked up before it is called. For copy the lookup is "copy()", and a widget
    // without that slot, such as a plain label, is skipped silently.
    if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0) {
        QMetaObject::invokeMethod(focus, slot);
    }
}

} // namespace qf
