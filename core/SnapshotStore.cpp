#include "core/SnapshotStore.h"

#include "core/AtomicFile.h"
#include "core/BinaryPlist.h"
#include "core/Pages.h"
#include "core/RegularFile.h"

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace qf {
namespace {

// A regular file of at most `limit` bytes mapped into memory, read only. Writers replace the file by renaming a
// new one over it, so the mapped content never changes under the reader.
class MappedFile {
public:
    static std::optional<MappedFile> open(const std::filesystem::path& path, std::uintmax_t limit)
    {
        const RegularFile file = RegularFile::open(path, RegularFile::Links::follow);
        const struct stat& info = file.info();
        if (file.outcome() != RegularFile::Outcome::opened || info.st_size <= 0 ||
            static_cast<std::uintmax_t>(info.st_size) > limit) {
            return std::nullopt;
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        // Mapped lazily: a file refused after its first checks costs only the pages they read.
        const void* data = Pages::mapFile(file.descriptor(), size);
        if (data == nullptr) {
            return std::nullopt;
        }
        return MappedFile(data, size);
    }

    MappedFile(MappedFile&& other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(other.size_) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile()
    {
        if (data_ != nullptr) {
            Pages::unmap(data_, size_);
        }
    }

    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

    // Maps every page at once, for a file that is going to be read whole: one call instead of a
    // fault per page. A kernel without this leaves the pages to fault in one by one.
    void populate() const { Pages::populateForRead(data_, size_); }

private:
    MappedFile(const void* data, std::size_t size) : data_(data), size_(size) {}

    const void* data_;
    std::size_t size_;
};

} // namespace

struct SnapshotStore::StagedRead::Opened {
    explicit Opened(MappedFile file) : mapped(std::move(file)), document(mapped.bytes()) {}

    MappedFile mapped;
    // Records decode straight from the bytes: a value tree of the whole library would cost more
    // than the records themselves.
    BinaryPlist::Document document;
};

SnapshotStore::StagedRead::StagedRead(std::unique_ptr<Opened> opened, Snapshot outline,
                                      std::array<std::size_t, 3> longListCounts)
    : opened_(std::move(opened)), outline_(std::move(outline)), longListCounts_(longListCounts)
{}

SnapshotStore::StagedRead::StagedRead(StagedRead&&) noexcept = default;
SnapshotStore::StagedRead& SnapshotStore::StagedRead::operator=(StagedRead&&) noexcept = default;
SnapshotStore::StagedRead::~StagedRead() = default;

// The file mapped and opened when it reads as the account's current snapshot, young enough at
// `now`; otherwise none. The cheap checks come first, so that a stale or foreign library is never
// decoded. Throws for a damaged file.
std::unique_ptr<SnapshotStore::StagedRead::Opened>
SnapshotStore::StagedRead::openChecked(const std::filesystem::path& file, std::string_view account, double now)
{
    std::optional<MappedFile> mapped = MappedFile::open(file, maxFileSize);
    if (!mapped) {
        return nullptr;
    }
    auto opened = std::make_unique<Opened>(std::move(*mapped));
    const BinaryPlist::Node root = opened->document.root();
    if (root.at("version").asInteger() != Snapshot::currentVersion || root.at("account").asString() != account) {
        return nullptr;
    }
    const double age = now - root.at("savedAt").asDate();
    if (!(age < Snapshot::maxAge) || age < -Snapshot::maxAhead) {
        return nullptr;
    }
    return opened;
}

std::optional<SnapshotStore::StagedRead> SnapshotStore::StagedRead::open(const std::filesystem::path& file,
                                                                         std::string_view account, double now)
{
    try {
        std::unique_ptr<Opened> opened = openChecked(file, account, now);
        if (!opened) {
            return std::nullopt;
        }
        const BinaryPlist::Node root = opened->document.root();
        Snapshot outline = Snapshot::decodeOutline(root);
        const std::array<std::size_t, 3> counts = Library::longListCounts(root.at("library"));
        return StagedRead(std::move(opened), std::move(outline), counts);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Library> SnapshotStore::StagedRead::readLongLists(std::shared_ptr<const DecodeCrew> crew)
{
    const std::unique_ptr<Opened> opened = std::move(opened_);
    if (!opened) {
        return std::nullopt;
    }
    if (crew) {
        opened->document.decodeWith(std::move(crew));
    }
    try {
        opened->mapped.populate();
        return Library::decodeLongLists(opened->document.root().at("library"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Snapshot> SnapshotStore::read(const std::filesystem::path& file, std::string_view account, double now)
{
    try {
        const std::unique_ptr<StagedRead::Opened> opened = StagedRead::openChecked(file, account, now);
        if (!opened) {
            return std::nullopt;
        }
        opened->mapped.populate();
        return Snapshot::decode(opened->document.root());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// The records of `items`, written one at a time straight into the output in place of the library's empty list `key`.
template <class T>
BinaryPlist::Deferred deferredList(const KeyedValue& outline, std::string_view key, const std::vector<T>& items)
{
    return {&outline.at("library").at(key), items.size(), [&items](std::size_t i) { return items[i].encode(); },
            [&items](BinaryPlist::Encoder& out, std::size_t i) { return items[i].encode(out); }};
}

// Calls write(outline, deferred) with the library's lists left to be written record by record:
// the value tree of a whole library would cost more than writing it.
template <class Write> auto writeSnapshot(const Snapshot& snapshot, Write write)
{
    try {
        const KeyedValue outline = snapshot.encodeOutline();
        const Library& library = snapshot.library;
        const BinaryPlist::Deferred deferred[] = {
            deferredList(outline, "songs", library.songs), deferredList(outline, "albums", library.albums),
            deferredList(outline, "artists", library.artists), deferredList(outline, "playlists", library.playlists)};
        return write(outline, std::span<const BinaryPlist::Deferred>(deferred));
    } catch (const BinaryPlist::Error& error) {
        throw SnapshotStore::Error(std::string("The snapshot could not be encoded: ") + error.what());
    }
}

} // namespace

std::vector<std::uint8_t> SnapshotStore::encode(const Snapshot& snapshot)
{
    return writeSnapshot(snapshot, [](const KeyedValue& outline, std::span<const BinaryPlist::Deferred> deferred) {
        return BinaryPlist::write(outline, deferred);
    });
}

void SnapshotStore::write(const Snapshot& snapshot, const std::filesystem::path& file)
{
    if (file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            throw Error("The folder \"" + file.parent_path().string() + "\" could not be created: " + error.message() +
                        ".");
        }
    }
    // The song list goes to the file range by range as each is written, so that the bytes of the
    // whole library are never held in memory at once.
    writeSnapshot(snapshot, [&](const KeyedValue& outline, std::span<const BinaryPlist::Deferred> deferred) {
        try {
            AtomicFile::write(
                file, [&](const AtomicFile::Place& place) { return BinaryPlist::writeTo(outline, deferred, place); });
        } catch (const AtomicFile::Error& error) {
            throw Error(error.what());
        }
    });
}

} // namespace qf
