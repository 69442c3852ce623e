/*
 * Scans a music folder for audio files and turns them into items, reusing a cache of earlier
 * reads. findAudioFiles walks the tree with statx, following links but entering each directory
 * once. For each file it records the cache key (path, size, modification time in nanoseconds) and
 * the added date. allMediaItems takes a file's entry from the cache when the key matches and
 * otherwise reads the file with MediaFileReader. It rewrites the cache only when something changed
 * and the tag module is loaded.
 */
#include "platform/medialibrary/MediaLibrary.h"

#include "platform/medialibrary/MediaFileReader.h"
#include "platform/medialibrary/ScanCache.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <set>
#include <utility>

namespace qf {

namespace {

// Seconds between 1970-01-01 and 2001-01-01 UTC.
constexpr double referenceDateOffset = 978307200.0;

// One audio file found by the scan, with the key the cache compares and the date handed to a fresh
// read.
struct FoundFile {
    std::filesystem::path path;
    ScanCache::Key key;
    std::optional<double> addedDate;
};

std::int64_t nanoseconds(const struct statx_timestamp& time)
{
    // Whole nanoseconds since 1970. For example, 2 s and 500 ns give 2000000500, so a change in
    // either part changes the key.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

double referenceSeconds(const struct statx_timestamp& time)
{
    // Shifts Unix seconds to the item's reference date; a timestamp of exactly 978307200 s gives
    // 0.
    return static_cast<double>(time.tv_sec) + time.tv_nsec / 1e9 - referenceDateOffset;
}

std::optional<struct statx> statFollowing(const std::filesystem::path& path)
{
    struct statx info {};
    // Flag 0 follows a final symbolic link, so a link is judged by its target. The birth time may
    // be missing from the result, which the caller checks in stx_mask.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info) !=
        0) {
        return std::nullopt;
    }
    return info;
}

// Collects the audio files below the folder. Symbolic links are followed, but every directory is
// entered once only (by device and inode), so a link back up the tree cannot loop.
std::vector<FoundFile> findAudioFiles(const std::filesystem::path& folder)
{
    std::vector<FoundFile> files;
    auto root = statFollowing(folder);
    if (!root || !S_ISDIR(root->stx_mode)) {
        return files;
    }
    // The root is marked visited before the walk, so a link back to it is not entered again.
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited{
        {makedev(root->stx_dev_major, root->stx_dev_minor), root->stx_ino}};
    std::vector<std::filesystem::path> pending{folder};
    while (!pending.empty()) {
        // Takes the last pending directory first. The walk order does not matter, since the result
        // is sorted.
        std::filesystem::path directory = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        std::filesystem::directory_iterator entries(directory,
                                                    std::filesystem::directory_options::skip_permission_denied, error);
        // An unreadable directory, or an error while listing it, ends only that directory; the
        // scan goes on with the rest.
        for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
            const std::filesystem::path& path = entries->path();
            auto info = statFollowing(path);
            // Broken links and entries that vanish between listing and stat are skipped.
            if (!info) {
                continue;
            }
            if (S_ISDIR(info->stx_mode)) {
                // insert answers false for a device and inode already seen, such as a second link
                // to the same folder.
                if (visited.insert({makedev(info->stx_dev_major, info->stx_dev_minor), info->stx_ino}).second) {
                    pending.push_back(path);
                }
            } else if (S_ISREG(info->stx_mode) && MediaFileReader::isAudioFile(path)) {
                bool hasBirthTime = (info->stx_mask & STATX_BTIME) != 0;
                files.push_back(
                    {path,
                     {path.string(), static_cast<std::int64_t>(info->stx_size), nanoseconds(info->stx_mtime)},
                     referenceSeconds(hasBirthTime ? info->stx_btime : info->stx_mtime)});
            }
        }
    }
    // Sorting by path makes the item order independent of the directory listing.
    std::sort(files.begin(), files.end(), [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
    return files;
}

} // namespace

MediaLibrary::MediaLibrary(std::filesystem::path folder, std::filesystem::path cacheFile)
    : folder_(std::move(folder)), cacheFile_(std::move(cacheFile))
{}

MediaLibrary MediaLibrary::fromSettings()
{
    // The default music folder, used when the setting is absent.
    QString musicFolder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The environment names a folder for one run (the demo) without touching the user's setting.
    QString folder = qEnvironmentVariable("QUILLFERN_MUSIC_FOLDER");
    if (folder.isEmpty()) {
        folder = QSettings().value(QLatin1String(folderSettingKey), musicFolder).toString();
    }
    QString cache =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/media-scan.cbor");
    // encodeName gives the bytes the file system uses for the names.
    return MediaLibrary(QFile::encodeName(folder).toStdString(), QFile::encodeName(cache).toStdString());
}

std::vector<MediaLibrary::Item> MediaLibrary::allMediaItems() const
{
    std::vector<FoundFile> files = findAudioFiles(folder_);
    ScanCache::Entries cached = ScanCache::read(cacheFile_);
    ScanCache::Entries current;
    // A different count means files were added or removed, so the cache is rewritten even if every
    // remaining key matches.
    bool changed = cached.size() != files.size();
    std::vector<Item> items;
    for (FoundFile& file : files) {
        auto hit = cached.find(file.key.path);
        ScanCache::Entry entry;
        // A hit needs the same path, size and modification time; otherwise the file is read again.
        if (hit != cached.end() && hit->second.key == file.key) {
            entry = std::move(hit->second);
        } else {
            entry = {file.key, MediaFileReader::read(file.path, file.addedDate)};
            changed = true;
        }
        if (entry.item) {
            // A file the tag reader refused is cached with no item. It is not retried until its
            // key changes, and it adds nothing to the list.
            items.push_back(*entry.item);
        }
        std::string path = file.key.path;
        // current holds only the files seen in this scan, so entries of deleted files drop out
        // when it is written.
        current.insert_or_assign(std::move(path), std::move(entry));
    }
    // Files read without the tag module would stay unreadable in the cache once it is back.
    if (changed && MediaFileReader::canRead()) {
        ScanCache::write(cacheFile_, current);
    }
    return items;
}

} // namespace qf
