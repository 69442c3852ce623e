#include "app/diagnostics/SelfTest.h"

#include "app/diagnostics/TypeSelectCandidate.h"
#include "app/store/AppStore.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

namespace qf {
namespace {

using namespace std::chrono_literals;

// Where typed keys go: the focused widget when it is in the main window, else the widget that
// has the window's focus.
QWidget* keyTarget(QWidget& window)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->window() == &window) {
        return focused;
    }
    return window.focusWidget() ? window.focusWidget() : &window;
}

void postKey(QWidget& window, int key, const QString& text)
{
    QCoreApplication::postEvent(keyTarget(window), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

// Qt names the keys of ASCII letters and digits by their upper-case code; others are unknown.
int keyFor(uint character)
{
    const uint upper = QChar::toUpper(character);
    return upper < 0x80 && QChar::isLetterOrNumber(upper) ? static_cast<int>(upper) : static_cast<int>(Qt::Key_unknown);
}

} // namespace

QCoro::Task<> SelfTest::typeSelect(AppStore& store, Checks& checks)
{
    store.send(Action::Navigate{Route::Library{LibraryTab::albums}});
    co_await QCoro::sleepFor(1500ms);
    const std::optional<TypeSelectCandidate> candidate = TypeSelectCandidate::pick(store.state().library->albums);
    QPointer<QWidget> window = mainWindow();
    if (!candidate || !window) {
        checks.check("an album to find", false);
        co_return;
    }
    window->activateWindow();
    window->raise();
    // A busy machine may still be building the albums tab: wait until its grid holds the focus.
    co_await waitUntil(8,
                       [&window] { return window && keyTarget(*window)->objectName() == QLatin1String("tile-grid"); });

    for (const uint character : candidate->prefix.toUcs4()) {
        if (window) {
            const auto code = static_cast<char32_t>(character);
            postKey(*window, keyFor(character), QString::fromUcs4(&code, 1).toLower());
        }
        co_await QCoro::sleepFor(80ms);
    }
    co_await QCoro::sleepFor(300ms);
    if (window) {
        postKey(*window, Qt::Key_Return, QStringLiteral("\r"));
    }
    const bool opened =
        co_await waitUntil(3, [&store, &candidate] { return candidate->isOpenIn(store.state().route); });
    checks.check("typing \"" + candidate->prefix.toStdString() + "\" then Return opens " + candidate->album.title(),
                 opened);
}

} // namespace qf
