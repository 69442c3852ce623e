#include "app/ui/tables/TitleTypeSelect.h"

#include "core/TextFolding.h"

namespace qf {

std::optional<std::size_t> TitleTypeSelect::find(const std::vector<Track>& tracks, std::string_view typed,
                                                 std::size_t startRow)
{
    const std::string folded = TextFolding::fold(typed);
    if (folded.empty() || tracks.empty()) {
        return std::nullopt;
    }
    for (std::size_t step = 0; step < tracks.size(); ++step) {
        const std::size_t row = (startRow + step) % tracks.size();
        // The search key begins with the folded title, so no title is folded again here.
        const Track& track = tracks[row];
        if (folded.size() <= track.searchHeadBytes() && track.searchKey().starts_with(folded)) {
            return row;
        }
    }
    return std::nullopt;
}

} // namespace qf
