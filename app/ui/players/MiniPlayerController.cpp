#include "app/ui/players/MiniPlayerController.h"

#include "app/store/AppStore.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/players/NowPlayingLine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace qf {
namespace {

constexpr int screenMargin = 24;

} // namespace

MiniPlayerController::MiniPlayerController(AppStore& store, QObject* parent)
    : QObject(parent), store_(store), panel_(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), line_(new QLabel(&panel_)),
      frame_(panel_, QStringLiteral("MiniPlayer"))
{
    panel_.setWindowTitle(QStringLiteral("Mini Player"));
    panel_.resize(width, height);
    Theme::paintWindow(panel_, Theme::raised());
    line_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(&panel_);
    layout->addWidget(line_);
}

void MiniPlayerController::toggle()
{
    if (panel_.isVisible()) {
        panel_.hide();
        return;
    }
    if (!frame_.restore()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect visible = screen->availableGeometry();
            panel_.move(visible.right() - width - screenMargin, visible.top() + screenMargin);
        }
    }
    refresh();
    panel_.show();
    panel_.raise();
}

void MiniPlayerController::refresh()
{
    line_->setText(NowPlayingLine::text(store_.state().playback));
}

} // namespace qf
