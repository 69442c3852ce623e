/*
 * Turns one audio file into a MediaLibrary::Item using a TagReader loaded at run time as a program
 * module. Without that module no file reads, and canRead answers false. read fills the item from
 * the tags. It then derives the kind and protection from the lowercased extension and the location
 * from the absolute path's bytes. When the tags give no title, it takes one from the file name.
 */
#include "platform/medialibrary/MediaFileReader.h"

#include "core/Url.h"
#include "platform/medialibrary/TagReader.h"
#include "platform/process/ProgramModules.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace qf {

namespace {

// Lowercases each byte through unsigned char, as tolower requires, so ".MP3" matches ".mp3" in the
// lists below.
std::string lowerExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Turns the tag reader's empty strings into absent optional fields.
std::optional<std::string> nonEmpty(std::string value)
{
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

// Loaded by the first call from any thread, then kept until exit.
const LoadedModule<TagReader>& tagModule()
{
    // A function-local static is initialised once, even with concurrent first calls. A failed load
    // is kept as well, so later calls never retry it.
    static const LoadedModule<TagReader> module = loadProgramModule<TagReader>(MediaFileReader::moduleCandidates());
    return module;
}

} // namespace

bool MediaFileReader::isAudioFile(const std::filesystem::path& file)
{
    static constexpr std::array<std::string_view, 17> extensions{".mp3",  ".m4a", ".m4b", ".m4p",  ".mp4", ".aac",
                                                                 ".flac", ".ogg", ".oga", ".opus", ".wav", ".aif",
                                                                 ".aiff", ".wma", ".ape", ".wv",   ".mpc"};
    std::string extension = lowerExtension(file);
    // A file with no extension gives an empty string, which matches none.
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::optional<MediaLibrary::Item> MediaFileReader::read(const std::filesystem::path& file,
                                                        std::optional<double> addedDate)
{
    const TagReader* reader = tagModule().table;
    TagReader::Tags tags;
    // Fails alike when the module did not load and when the reader refuses the file.
    if (reader == nullptr || !reader->read(file.c_str(), tags)) {
        return std::nullopt;
    }
    std::string extension = lowerExtension(file);
    MediaLibrary::Item item;
    item.mediaKind = extension == ".m4b" ? MediaLibrary::MediaKind::audiobook : MediaLibrary::MediaKind::song;
    item.locationType = MediaLibrary::LocationType::file;
    // Store-protected AAC files keep the ".m4p" extension; nothing here can decode them.
    item.isDRMProtected = extension == ".m4p";
    // Built from the name's bytes, which need not be text in any encoding: the location must name
    // this very file.
    std::error_code error;
    // If the absolute path cannot be formed, the path as given is used instead.
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    item.location = Url::fromLocalPath(error ? file.native() : absolute.native()).relative();
    item.totalTime = tags.milliseconds;
    item.addedDate = addedDate;
    if (auto title = nonEmpty(std::move(tags.title))) {
        item.title = *title;
    }
    item.artistName = nonEmpty(std::move(tags.artist));
    item.albumTitle = nonEmpty(std::move(tags.album));
    // Clamped to 2^30 so a huge track number from the tags cannot overflow int.
    item.trackNumber = static_cast<int>(std::min<unsigned>(tags.track, 1u << 30));
    if (item.title.empty()) {
        // An untagged file is known by its name, as music players show it.
        item.title = QFile::decodeName(file.stem().c_str()).toStdString();
    }
    return item;
}

std::vector<std::string> MediaFileReader::moduleCandidates()
{
    return programModuleCandidates(QF_TAG_READER_NAME, QF_TAG_READER_PATH);
}

bool MediaFileReader::canRead()
{
    return tagModule().table != nullptr;
}

} // namespace qf
