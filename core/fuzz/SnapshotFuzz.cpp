// Any bytes as a snapshot: the decoder either refuses them or gives a snapshot that the writer
// encodes and the decoder reads again.
#include "core/BinaryPlist.h"
#include "core/Snapshot.h"
#include "core/SnapshotStore.h"

#include <cstdint>
#include <exception>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<qf::Snapshot> snapshot;
    try {
        const qf::BinaryPlist::Document document(std::span(data, size));
        snapshot = qf::Snapshot::decode(document.root());
    } catch (const std::exception&) {
        return 0;
    }
    const std::vector<std::uint8_t> encoded = qf::SnapshotStore::encode(*snapshot);
    const qf::BinaryPlist::Document again(encoded);
    qf::Snapshot::decode(again.root());
    return 0;
}
