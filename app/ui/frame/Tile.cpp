#include "app/ui/frame/Tile.h"

#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/ArtworkView.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace qf {

namespace {

// One line of the caption, cut with an ellipsis at the tile's width.
QLabel* captionLine(const std::string& text, qreal size, const QColor& colour, int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::Fonts::system(size));
    label->setText(label->fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight, width));
    label->setFixedWidth(width);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Inside a button a label would take the button's text colour; the caption keeps its own.
    label->setForegroundRole(QPalette::WindowText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

Tile::Tile(Collection item, UiStore& store, qreal side, QWidget* parent)
    : Tile(std::move(item), store, side, ArtworkLoader::shared(), parent)
{}

Tile::Tile(Collection item, UiStore& store, qreal side, ArtworkLoader& loader, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)), store_(store),
      artwork_(new ArtworkView(item_.artwork(), side, false, loader, this))
{
    setObjectName(QStringLiteral("tile"));
    const QString title = QString::fromStdString(item_.title());
    setText(title);
    setAccessibleName(title + QStringLiteral(", ") + QString::fromStdString(item_.subtitle()));
    setCursor(Qt::PointingHandCursor);
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const int width = artwork_->width();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(artwork_);
    column->addWidget(captionLine(item_.title(), 12, Theme::text(), width, this));
    column->addWidget(captionLine(item_.subtitle(), 11, Theme::muted(), width, this));
    setFixedWidth(width);

    connect(this, &Tile::clicked, this, [this] { store_.send(Action::Navigate{Route::Collection{item_}}); });
}

std::unique_ptr<QMenu> Tile::contextMenu()
{
    auto menu = std::make_unique<QMenu>();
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

void Tile::paintEvent(QPaintEvent*) {}

void Tile::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu = contextMenu();
    if (!menu->isEmpty())
        menu->exec(event->globalPos());
}

} // namespace qf
