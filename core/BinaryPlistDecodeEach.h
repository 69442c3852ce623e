#pragma once

// The body of BinaryPlist::Node::decodeEach, which BinaryPlist.h declares and includes this for:
// how a long list is shared out in ranges, laid out in arenas and joined again.
#include "core/BinaryPlist.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace qf {

template <class T> std::vector<T> BinaryPlist::Node::decodeEach(std::size_t limit) const
{
    std::vector<Node> nodes = unclaimedElements();
    const std::size_t count = std::min(limit, nodes.size());
    std::vector<std::vector<T>> parts(partsFor(count));
    // A short list (a queue, the playlists) is not worth blocks of its own.
    const bool inArenas = count >= arenaListLength;
    const auto decodeRange = [&](std::size_t part, std::size_t first, std::span<const Node> range) {
        const std::size_t decoded = first < count ? std::min(range.size(), count - first) : 0;
        // The first range's list is the one returned: it makes room for all. Its pages are
        // mapped in at once: in a fresh process each would otherwise fault in alone.
        parts[part].reserve(part == 0 ? count : decoded);
        mapIn(parts[part].data(), parts[part].capacity() * sizeof(T));
        // An element is claimed as it is decoded, while its bytes are at hand; the ones past
        // the limit are only claimed.
        for (std::size_t i = 0; i < range.size(); ++i) {
            range[i].claim();
            if (i < decoded) {
                parts[part].push_back(T::decode(range[i]));
            }
        }
    };
    forEachPart(nodes, parts.size(), inArenas, decodeRange);
    std::vector<T>& all = parts.front();
    for (std::size_t part = 1; part < parts.size(); ++part) {
        std::move(parts[part].begin(), parts[part].end(), std::back_inserter(all));
    }
    return std::move(all);
}

} // namespace qf
