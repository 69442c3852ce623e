/*
 * A button showing one collection's cover with a two-line caption painted beneath it; a click
 * sends a navigate action and the context menu sends play or shuffle actions to the store. The
 * layout only reserves blank space under the cover and paintEvent draws the caption into it, so
 * caption() must give both the same geometry.
 */
#include "app/ui/frame/Tile.h"

#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace qf {

namespace {

// Gap between cover and title, and again between title and subtitle.
constexpr int captionSpacing = 6;
constexpr qreal titleSize = 12;
constexpr qreal subtitleSize = 11;

} // namespace

Tile::Tile(Collection item, UiStore& store, qreal side, QWidget* parent)
    : Tile(std::move(item), store, side, ArtworkLoader::shared(), parent)
{}

Tile::Tile(Collection item, UiStore& store, qreal side, ArtworkLoader& loader, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)), store_(store),
      artwork_(new ArtworkView(item_.artwork(), side, false, loader, this))
{
    setObjectName(QStringLiteral("tile"));
    const QString title = QString::fromUtf8(item_.title());
    setText(title);
    setAccessibleName(title + QStringLiteral(", ") + QString::fromStdString(item_.subtitle()));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click opens it without taking the focus from the list or grid.
    setFocusPolicy(Qt::TabFocus);
    // Lets clicks on the cover reach the button underneath.
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The caption is painted rather than held in labels: a page makes many tiles at once, and two
    // label widgets each cost more to make and show than the text costs to draw.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(artwork_);
    const Caption lines = caption();
    // Blank room for the painted caption; with line heights of, say, 15 and 13 it is 6 + 15 + 6 +
    // 13 = 40 px.
    column->addSpacing(captionSpacing + lines.title.height + captionSpacing + lines.subtitle.height);
    // The tile is exactly as wide as its cover, which is also the width the caption is elided to.
    setFixedWidth(artwork_->width());

    connect(this, &Tile::clicked, this, [this] { store_.send(Action::Navigate{Route::Collection{item_}}); });
}

std::unique_ptr<QMenu> Tile::contextMenu()
{
    auto menu = std::make_unique<QMenu>();
    // An artist gets an empty menu, which contextMenuEvent does not show.
    if (item_.kind() == ItemKind::artist)
        return menu;
    for (const bool shuffled : {false, true}) {
        QAction* action = menu->addAction(shuffled ? QStringLiteral("Shuffle") : QStringLiteral("Play"));
        connect(action, &QAction::triggered, this, [this, shuffled] {
            store_.send(Action::PlayCollection{item_, shuffled});
        });
    }
    return menu;
}

Tile::Caption Tile::caption() const
{
    const QFont titleFont = Theme::Fonts::system(titleSize);
    const QFont subtitleFont = Theme::Fonts::system(subtitleSize);
    // Tops follow the layout: title at cover height + 6, subtitle 6 below the title; a 160 px
    // cover with a 15 px title line puts them at 166 and 187.
    const CaptionLine title{titleFont, QFontMetrics(titleFont).height(), artwork_->height() + captionSpacing};
    return {title, {subtitleFont, QFontMetrics(subtitleFont).height(), title.top + title.height + captionSpacing}};
}

void Tile::paintEvent(QPaintEvent*)
{
    // The subtitle keeps the muted colour even where a palette makes button text bright.
    QPainter painter(this);
    const auto draw = [&](const CaptionLine& line, const std::string& text, const QColor& colour) {
        painter.setFont(line.font);
        painter.setPen(colour);
        const QString elided =
            QFontMetrics(line.font).elidedText(QString::fromStdString(text), Qt::ElideRight, width());
        painter.drawText(QRect(0, line.top, width(), line.height), Qt::AlignLeft | Qt::AlignVCenter, elided);
    };
    const Caption lines = caption();
    draw(lines.title, item_.title(), Theme::text());
    draw(lines.subtitle, item_.subtitle(), Theme::muted());
}

void Tile::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // The ring is drawn by the cover view, following the button's focus.
    artwork_->setFocusRing(true);
}

void Tile::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    artwork_->setFocusRing(false);
}

void Tile::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = contextMenu();
    // exec blocks until the menu closes; the menu is destroyed when the pointer leaves scope.
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
}

} // namespace qf
