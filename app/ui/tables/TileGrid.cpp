/*
 * Draws a scrollable grid of collection tiles and turns clicks, keys and typed text into a
 * selection, a navigation or a play action sent to the store. The layout comes from the viewport
 * width and is rebuilt on resize; the scroll range is the content height minus the view height.
 * Painting first places the slots, redraws a slot's picture only when needed, and fills just the
 * canvas left around the pictures. Keyboard selection goes through select, which animates the
 * scroll. Type-select matches the folded typed prefix against folded titles that are rebuilt
 * lazily after the items change.
 */
#include "app/ui/tables/TileGrid.h"

#include "app/data/ArtworkLoader.h"
#include "app/ui/frame/DisplayPreferences.h"
#include "app/ui/frame/ShortBands.h"
#include "app/ui/frame/Theme.h"
#include "app/ui/frame/UiStore.h"
#include "app/ui/tables/TileGridAccessibility.h"
#include "core/TextFolding.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace qf {

namespace {

// Letters, digits, punctuation, symbols, spaces and tabs; no line breaks or control keys.
bool isTypeable(const QString& text)
{
    // Empty text, such as a bare modifier press, is not typeable. A tab or a space counts, but any
    // other whitespace, such as a newline, does not.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u'\t' || c == u' ' || (c.isPrint() && !c.isSpace());
    });
}

bool hasCommandModifier(Qt::KeyboardModifiers modifiers)
{
    // Shift and Keypad are left out, so a shifted letter still reaches type-select.
    return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

TileGrid::TileGrid(UiStore& store, QWidget* parent)
    : TileGrid(
          store, ArtworkLoader::shared(), [] { return std::chrono::steady_clock::now(); }, parent)
{}

TileGrid::TileGrid(UiStore& store, ArtworkLoader& loader, Clock clock, QWidget* parent)
    : QAbstractScrollArea(parent), store_(store), loader_(loader), clock_(std::move(clock)),
      scrolling_(new QPropertyAnimation(verticalScrollBar(), "value", this))
{
    // Before the name: with accessibility on, naming the grid makes its accessible element at once.
    TileGridAccessibility::attach(*this);
    setObjectName(QStringLiteral("tile-grid"));
    setAccessibleName(QStringLiteral("Tiles"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // The viewport is marked opaque because paintEvent itself fills every part of the region that
    // no picture covers.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::PointingHandCursor);
    scrolling_->setDuration(scrollMilliseconds);
    coverTimer_.setSingleShot(true);
    // The single-shot timer fires after a pause; a repaint is needed only when startCovers reports
    // a cover taken from the loader's memory.
    connect(&coverTimer_, &QTimer::timeout, this, [this] {
        if (startCovers())
            viewport()->update();
    });
    relayout();
}

TileGrid::~TileGrid()
{
    // Each slot's running cover load is asked to stop before the slots are destroyed.
    for (Slot& slot : slots_)
        slot.load.request_stop();
}

void TileGrid::setItems(std::vector<Collection> items)
{
    // An equal list returns early and keeps the selection, the folded titles and the slots as they
    // are.
    if (items == items_)
        return;
    items_ = std::move(items);
    selected_.reset();
    // Cleared so that the next typeSelect rebuilds the folded titles for the new items.
    foldedTitles_.clear();
    // Every slot is reused: a tile that keeps its artwork keeps its cover, any other waits for its own.
    for (Slot& slot : slots_) {
        // An index of -1 marks the slot free, and dropLoad ends its pending load before the slot
        // is placed again.
        slot.index = -1;
        dropLoad(slot);
    }
    relayout();
    viewport()->update();
}

void TileGrid::open(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        return;
    store_.send(Action::Navigate{Route::Collection{items_[static_cast<std::size_t>(index)]}});
}

void TileGrid::typeSelect(const QString& characters)
{
    // Within typingPause of the last key, the characters extend the text. For example, "b" then
    // "e" 400 ms later searches "be", but an "e" 1.5 s later starts over.
    if (typing())
        typed_ += characters;
    else
        typed_ = characters;
    lastKey_ = clock_();

    // A size that differs from the items is how a cleared cache is detected; equal sizes reuse it.
    if (foldedTitles_.size() != items_.size()) {
        foldedTitles_.clear();
        foldedTitles_.reserve(items_.size());
        for (const Collection& item : items_)
            foldedTitles_.push_back(TextFolding::fold(item.title()));
    }
    const std::string prefix = TextFolding::fold(typed_.toStdString());
    // The first title in item order that has the prefix wins. With no match, the selection and
    // scroll stay put, though the typed text has still grown.
    const auto match = std::find_if(foldedTitles_.begin(), foldedTitles_.end(),
                                    [&prefix](const std::string& title) { return title.starts_with(prefix); });
    if (match == foldedTitles_.end())
        return;
    select(static_cast<int>(match - foldedTitles_.begin()), true);
}

void TileGrid::select(int index, bool toTop)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        return;
    selected_ = index;
    viewport()->update();
    TileGridAccessibility::selectionMoved(*this, index);

    // The layout's rect is in content coordinates, so it can be compared with the scroll bar's
    // value.
    const QRect slot = layout_.rectFor(index);
    const int top = verticalScrollBar()->value();
    // Clamped to the maximum, so a tile in the last rows scrolls as far as the range allows.
    int target = std::min(slot.top(), verticalScrollBar()->maximum());
    if (!toTop) {
        // An arrow key scrolls only as far as the tile needs to be wholly in view.
        const int bottom = top + viewport()->height();
        if (slot.top() >= top && slot.bottom() < bottom)
            return;
        // A tile above the view scrolls to one spacing below the top; a tile below it scrolls
        // until its bottom sits one spacing above the view's bottom. For example, a bottom of 900,
        // spacing 20 and height 600 give a target of 320.
        target = slot.top() < top ? std::max(slot.top() - TileLayout::spacing, 0)
                                  : std::min(slot.bottom() + TileLayout::spacing - viewport()->height(),
                                             verticalScrollBar()->maximum());
    }
    // Stopping first makes the new animation start from the current value rather than from the old
    // animation's start.
    scrolling_->stop();
    // Reduced motion keeps the same duration but moves at an even pace.
    scrolling_->setEasingCurve(DisplayPreferences::reduceMotion() ? QEasingCurve::Linear : QEasingCurve::OutCubic);
    scrolling_->setStartValue(verticalScrollBar()->value());
    scrolling_->setEndValue(target);
    scrolling_->start();
}

std::unique_ptr<QMenu> TileGrid::menuAt(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size())
        return nullptr;
    // Copied so that the menu's actions still hold the collection if items_ changes before they
    // fire.
    const Collection item = items_[static_cast<std::size_t>(index)];
    if (item.kind() == ItemKind::artist)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    // Two entries, Play then Shuffle, each send PlayCollection with its own shuffled flag.
    for (const bool shuffled : {false, true}) {
        QAction* action = menu->addAction(shuffled ? QStringLiteral("Shuffle") : QStringLiteral("Play"));
        connect(action, &QAction::triggered, this, [this, item, shuffled] {
            store_.send(Action::PlayCollection{item, shuffled});
        });
    }
    return menu;
}

QRect TileGrid::tileRect(int index) const
{
    // Subtracting the scroll value turns content coordinates into viewport coordinates.
    return layout_.rectFor(index).translated(0, -verticalScrollBar()->value());
}

std::optional<int> TileGrid::indexAt(QPoint viewportPoint) const
{
    // The reverse of tileRect: the point is moved into content coordinates before the lookup.
    return layout_.indexAt(viewportPoint + QPoint(0, verticalScrollBar()->value()), static_cast<int>(items_.size()));
}

void TileGrid::relayout()
{
    layout_ = TileLayout::forWidth(viewport()->width());
    const int content = layout_.contentHeight(static_cast<int>(items_.size()));
    // Content shorter than the view gives a zero range, which hides the scroll bar under
    // ScrollBarAsNeeded.
    verticalScrollBar()->setRange(0, std::max(content - viewport()->height(), 0));
    verticalScrollBar()->setPageStep(viewport()->height());
    // A single scroll step moves a quarter of a tile's height.
    verticalScrollBar()->setSingleStep(TileLayout::itemHeight / 4);
}

void TileGrid::paintEvent(QPaintEvent* event)
{
    // Slots must be placed for the current scroll position before their indices are read below.
    placeSlots();
    const TilePicture::Look look = TilePicture::Look::current(viewport()->devicePixelRatioF());
    const QPoint scroll(0, verticalScrollBar()->value());
    std::vector<std::pair<const Slot*, QPoint>> shown;
    // The pictures are opaque: only the canvas around them needs filling.
    QRegion canvas(event->rect());
    for (Slot& slot : slots_) {
        if (slot.index < 0)
            continue;
        const QPoint origin = layout_.rectFor(slot.index).topLeft() - scroll;
        // Tiles whose slightly enlarged box misses the update region are skipped entirely.
        if (!event->rect().intersects(QRect(origin, QSize(TileLayout::cover + 2, TileLayout::itemHeight + 2))))
            continue;
        // Counts each tile painted blank while the loader already caches its cover.
        if (slot.cover.isNull() && slot.url && loader_.cached(*slot.url))
            ++paintedBlankWhileCached;
        // The cached picture is reused unless it was never drawn or the look, for example the
        // device pixel ratio, has changed.
        if (!slot.drawn || slot.look != look) {
            TilePicture::draw(slot.picture, items_[static_cast<std::size_t>(slot.index)], slot.cover, look);
            slot.look = look;
            slot.drawn = true;
        }
        shown.emplace_back(&slot, origin);
        // The picture's area is removed from the canvas, so the fill below leaves it untouched.
        canvas -= QRect(origin, QSize(TileLayout::cover, TileLayout::itemHeight));
    }
    QPainter painter(viewport());
    for (const QRect& part : canvas)
        ShortBands::fill(painter, part, Theme::canvas());
    for (const auto& [slot, origin] : shown) {
        ShortBands::draw(painter, origin, slot->picture);
        // The chosen tile gets a 2-pixel accent outline with rounded corners, over the cover only,
        // not the caption.
        if (selected_ == slot->index) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Theme::accent(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(origin, QSizeF(TileLayout::cover, TileLayout::cover)), 3, 3);
            painter.restore();
        }
    }
}

bool TileGrid::viewportEvent(QEvent* event)
{
    // Scrolling never lays the tiles out again; a new size does (the scroll bar coming or going too).
    if (event->type() == QEvent::Resize)
        relayout();
    return QAbstractScrollArea::viewportEvent(event);
}

void TileGrid::scrollContentsBy(int, int)
{
    // Every scroll, animated or not, is reported to pace_ with its position and time before the
    // repaint.
    pace_.moved(verticalScrollBar()->value(), clock_());
    viewport()->update();
}

void TileGrid::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Focus is taken on every show, so keys reach the grid without a click.
    setFocus(Qt::OtherFocusReason);
}

bool TileGrid::typing() const
{
    // Before any key has been pressed, this is never typing.
    return lastKey_ && clock_() - *lastKey_ < typingPause;
}

bool TileGrid::takesSpace() const
{
    return selected_ || typing();
}

bool TileGrid::event(QEvent* event)
{
    // Claimed space reaches keyPressEvent instead of the "Play / Pause" menu shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a space with no modifier other than Keypad is claimed. Accepting the override makes
        // Qt deliver it as a key press.
        if (key->key() == Qt::Key_Space && !(key->modifiers() & ~Qt::KeypadModifier) && takesSpace()) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TileGrid::keyPressEvent(QKeyEvent* event)
{
    const bool commands = hasCommandModifier(event->modifiers());
    // Space presses the tile only outside the typing pause; within it, the space falls to
    // type-select as part of the typed text.
    const bool press =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || (event->key() == Qt::Key_Space && !typing());
    if (press && !commands) {
        if (selected_) {
            open(*selected_);
            event->accept();
            return;
        }
    } else if (const std::optional<int> target = commands ? std::nullopt : arrowTarget(event->key())) {
        select(*target, false);
        event->accept();
        return;
    } else if (!commands && isTypeable(event->text())) {
        typeSelect(event->text());
        event->accept();
        return;
    }
    // Anything not handled above goes to the base class, including Return or space when no tile is
    // chosen.
    QAbstractScrollArea::keyPressEvent(event);
}

std::optional<int> TileGrid::arrowTarget(int key) const
{
    const int count = static_cast<int>(items_.size());
    if (count == 0)
        return std::nullopt;
    const int columns = layout_.columns;
    // A page moves the chosen tile by as many rows as the view shows whole, so it stays in view.
    const int rowPitch = TileLayout::itemHeight + TileLayout::spacing;
    // For example, a 700-pixel view, 200-pixel rows and 5 columns give 3 whole rows, a page of 15
    // tiles. A view shorter than one row still moves one row.
    const int pageStep = std::max(viewport()->height() / rowPitch, 1) * columns;
    switch (key) {
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return count - 1;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The first arrow press only chooses tile 0 and does not move on from it.
        if (!selected_)
            return 0;
        break;
    default:
        return std::nullopt;
    }
    // Without a chosen tile a page key moves from the first tile in view.
    int target = selected_.value_or(firstInView());
    switch (key) {
    // Left and Right step through item order, crossing from one row's end to the next row's start.
    case Qt::Key_Left:
        target -= 1;
        break;
    case Qt::Key_Right:
        target += 1;
        break;
    case Qt::Key_Up:
        target -= columns;
        break;
    case Qt::Key_Down:
        // Down from the last full row stops at the last tile. Up from the top row goes below zero
        // and is rejected below.
        target = std::min(target + columns, count - 1);
        break;
    case Qt::Key_PageUp:
        // Stops in the top row, in the same column.
        target = target >= pageStep ? target - pageStep : target % columns;
        break;
    default:
        target = std::min(target + pageStep, count - 1);
        break;
    }
    // Left before the first tile or Right past the last gives no target, so the key falls through
    // to the base class.
    if (target < 0 || target >= count)
        return std::nullopt;
    return target;
}

int TileGrid::firstInView() const
{
    const int top = verticalScrollBar()->value();
    // The inset above the first row is subtracted, and a negative result is clamped to row 0.
    const int firstRow = std::max((top - TileLayout::inset) / (TileLayout::itemHeight + TileLayout::spacing), 0);
    // Clamped to the last item; with no items this would give -1, which is why callers check that
    // items exist first.
    return std::min(firstRow * layout_.columns, static_cast<int>(items_.size()) - 1);
}

void TileGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Reached with Tab, the grid shows where Return goes: on the first tile in view, if none is chosen.
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (byKeyboard && !selected_ && !items_.empty()) {
        selected_ = firstInView();
        viewport()->update();
        TileGridAccessibility::selectionMoved(*this, *selected_);
    }
}

void TileGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Only a left press records a tile; any other button clears the pending press.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : std::nullopt;
    event->accept();
}

void TileGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<int> pressed = std::exchange(pressed_, std::nullopt);
    // A tile opens only when the release lands on the same tile as the press, so dragging off the
    // tile cancels.
    if (event->button() == Qt::LeftButton && pressed && indexAt(event->position().toPoint()) == pressed)
        open(*pressed);
    event->accept();
}

void TileGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (const std::optional<int> index = indexAt(event->pos())) {
        // The menu is owned here and destroyed after exec returns. Artists and empty space show no
        // menu.
        if (const std::unique_ptr<QMenu> menu = menuAt(*index))
            menu->exec(event->globalPos());
    }
    event->accept();
}

} // namespace qf
