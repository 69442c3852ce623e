// The tiles' slots and their covers: which slot shows which visible tile, and each cover's load.
#include "app/ui/tables/TileGrid.h"

#include "app/data/ArtworkLoader.h"

#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace qf {

// Slots are placed for the current scroll first, so a tile outside the viewport gives a null
// image.
QImage TileGrid::coverAt(int index)
{
    placeSlots();
    for (const Slot& slot : slots_) {
        if (slot.index == index)
            return slot.cover;
    }
    return {};
}

int TileGrid::blankWhileCached()
{
    placeSlots();
    int blank = 0;
    for (const Slot& slot : slots_) {
        if (slot.index < 0 || !slot.cover.isNull())
            continue;
        const std::optional<QUrl> url = coverUrl(items_[static_cast<std::size_t>(slot.index)]);
        if (url && loader_.cached(*url))
            ++blank;
    }
    return blank;
}

void TileGrid::placeSlots()
{
    const int count = static_cast<int>(items_.size());
    const int top = verticalScrollBar()->value();
    const int rowHeight = TileLayout::itemHeight + TileLayout::spacing;
    // Rows are 215 apart. With the scroll at 500, a 700-high viewport and 4 columns, the first row
    // is (500-24)/215 = 2 and the last is (1200-24)/215 = 5, so tiles 8 up to 24 are visible, both
    // ends clamped to the count.
    const int firstRow = std::max((top - TileLayout::inset) / rowHeight, 0);
    const int lastRow = std::max((top + viewport()->height() - TileLayout::inset) / rowHeight, 0);
    const int first = std::min(firstRow * layout_.columns, count);
    const int last = std::min((lastRow + 1) * layout_.columns, count);

    std::vector<bool> placed(static_cast<std::size_t>(last - first), false);
    // Slots already on a visible tile keep it; slots whose tile left the view are freed, and any
    // load running for them is cancelled.
    for (Slot& slot : slots_) {
        if (slot.index >= first && slot.index < last) {
            placed[static_cast<std::size_t>(slot.index - first)] = true;
        } else if (slot.index >= 0) {
            slot.index = -1;
            dropLoad(slot);
        }
    }
    std::size_t free = 0;
    for (int index = first; index < last; ++index) {
        if (placed[static_cast<std::size_t>(index - first)])
            continue;
        // Free slots are taken from the front, and the list grows only when none is left.
        while (free < slots_.size() && slots_[free].index >= 0)
            ++free;
        if (free == slots_.size())
            slots_.emplace_back();
        slots_[free].index = index;
        showTile(free, items_[static_cast<std::size_t>(index)]);
    }
    startCovers();
}

void TileGrid::showTile(std::size_t slotNumber, const Collection& item)
{
    Slot& slot = slots_[slotNumber];
    slot.drawn = false;
    std::optional<std::string> artworkTemplate;
    if (item.artwork())
        artworkTemplate = item.artwork()->urlTemplate();
    // With the same artwork and a cover already shown, the slot keeps its image; drawn was cleared
    // so the title and subtitle are still redrawn.
    if (artworkTemplate == slot.artworkTemplate && !slot.cover.isNull())
        return;
    slot.artworkTemplate = std::move(artworkTemplate);
    dropLoad(slot);
    slot.url = coverUrl(item);
    // A cover held in the loader's memory shows at once; otherwise the slot waits until
    // startCovers loads it.
    slot.cover = slot.url ? loader_.cached(*slot.url).value_or(QImage()) : QImage();
    if (slot.url && slot.cover.isNull())
        slot.waiting = slot.url;
}

void TileGrid::dropLoad(Slot& slot)
{
    // The new token makes a load still running for the slot's old tile discard its result.
    ++slot.token;
    slot.waiting.reset();
    slot.load.request_stop();
}

bool TileGrid::startCovers()
{
    const auto now = clock_();
    const bool flinging = pace_.isFlinging(now);
    bool fromMemory = false;
    bool stillWaiting = false;
    for (std::size_t number = 0; number < slots_.size(); ++number) {
        Slot& slot = slots_[number];
        if (!slot.waiting)
            continue;
        if (std::optional<QImage> cached = loader_.cached(*slot.waiting)) {
            slot.cover = std::move(*cached);
            slot.drawn = false;
            slot.waiting.reset();
            fromMemory = true;
        } else if (flinging) {
            stillWaiting = true;
        } else {
            const QUrl url = *std::exchange(slot.waiting, std::nullopt);
            slot.load = std::stop_source();
            loadCover(QPointer<TileGrid>(this), number, slot.token, url, slot.load.get_token());
        }
    }
    if (stillWaiting) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(pace_.settlesAt() - now);
        coverTimer_.start(std::max(wait, std::chrono::milliseconds(1)));
    }
    return fromMemory;
}

QRect TileGrid::viewportRect(int index) const
{
    // The content rect is shifted by the scroll into viewport coordinates and grown by a pixel on
    // each side.
    return layout_.rectFor(index).translated(0, -verticalScrollBar()->value()).adjusted(-1, -1, 1, 1);
}

std::optional<QUrl> TileGrid::coverUrl(const Collection& item) const
{
    if (!item.artwork())
        return std::nullopt;
    return ArtworkLoader::url(*item.artwork(), coverPixels);
}

QCoro::Task<> TileGrid::loadCover(QPointer<TileGrid> grid, std::size_t slot, std::uint64_t token, QUrl url,
                                  std::stop_token stop)
{
    std::optional<QImage> image = co_await grid->loader_.image(url, coverPixels, stop);
    // After the await, the grid may be gone, the load cancelled, or the slot reused for another
    // tile, which gives it a different token; each case drops the image. A failed load leaves a
    // null cover.
    if (!grid || stop.stop_requested() || grid->slots_[slot].token != token)
        co_return;
    Slot& shown = grid->slots_[slot];
    shown.cover = image.value_or(QImage());
    shown.drawn = false;
    grid->viewport()->update(grid->viewportRect(shown.index));
}

} // namespace qf
