#include "platform/medialibrary/MediaFileReader.h"

#include <QFile>
#include <QUrl>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace qf {

namespace {

std::string lowerExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::optional<std::string> nonEmpty(const TagLib::String& value)
{
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value.to8Bit(true);
}

} // namespace

bool MediaFileReader::isAudioFile(const std::filesystem::path& file)
{
    static constexpr std::array<std::string_view, 17> extensions{".mp3",  ".m4a", ".m4b", ".m4p",  ".mp4", ".aac",
                                                                 ".flac", ".ogg", ".oga", ".opus", ".wav", ".aif",
                                                                 ".aiff", ".wma", ".ape", ".wv",   ".mpc"};
    std::string extension = lowerExtension(file);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::optional<MediaLibrary::Item> MediaFileReader::read(const std::filesystem::path& file,
                                                        std::optional<double> addedDate)
{
    TagLib::FileRef reference(file.c_str(), true, TagLib::AudioProperties::Average);
    // TagLib accepts some non-audio bytes with an audio extension; a real stream has a sample rate.
    if (reference.isNull() || reference.audioProperties() == nullptr ||
        reference.audioProperties()->sampleRate() <= 0) {
        return std::nullopt;
    }
    std::string extension = lowerExtension(file);
    MediaLibrary::Item item;
    item.mediaKind = extension == ".m4b" ? MediaLibrary::MediaKind::audiobook : MediaLibrary::MediaKind::song;
    item.locationType = MediaLibrary::LocationType::file;
    // Store-protected AAC files keep the ".m4p" extension; nothing here can decode them.
    item.isDRMProtected = extension == ".m4p";
    item.location = QUrl::fromLocalFile(QFile::decodeName(file.c_str())).toString(QUrl::FullyEncoded).toStdString();
    item.totalTime = reference.audioProperties()->lengthInMilliseconds();
    item.addedDate = addedDate;
    if (const TagLib::Tag* tag = reference.tag()) {
        if (auto title = nonEmpty(tag->title())) {
            item.title = *title;
        }
        item.artistName = nonEmpty(tag->artist());
        item.albumTitle = nonEmpty(tag->album());
        item.trackNumber = static_cast<int>(std::min<unsigned>(tag->track(), 1u << 30));
    }
    if (item.title.empty()) {
        // An untagged file is known by its name, as music players show it.
        item.title = QFile::decodeName(file.stem().c_str()).toStdString();
    }
    return item;
}

} // namespace qf
