/*
 * Turns a location into a local path, checks that it names a regular file, and opens a decoder
 * from the shared audio module. Each failure becomes an AudioError whose message names the file.
 * Once the object is constructed, duration, seek and read pass straight to the decoder.
 */
#include "platform/audio/AudioFile.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBackendLoader.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioError.h"

#include <QUrl>

#include <filesystem>

namespace qf {

namespace {

std::string quotedName(const std::string& path)
{
    // Only the last path component is shown, between typographic quotes: /music/a.flac gives
    // “a.flac”.
    return "\u201c" + std::filesystem::path(path).filename().string() + "\u201d";
}

[[noreturn]] void fail(AudioError::Kind kind, const std::string& path)
{
    const std::string name = quotedName(path);
    switch (kind) {
    case AudioError::Kind::notLocal:
        throw AudioError(kind, name + " is not a local file.");
    case AudioError::Kind::notFound:
        throw AudioError(kind, "The file " + name + " could not be found.");
    case AudioError::Kind::notAudio:
        throw AudioError(kind, "The file " + name + " is not an audio file that can be played.");
    case AudioError::Kind::damaged:
    // These kinds leave the switch and get the damaged message below, so an output kind is
    // reported as damaged.
    case AudioError::Kind::output:
        break;
    }
    throw AudioError(AudioError::Kind::damaged, "The file " + name + " is damaged or incomplete.");
}

} // namespace

std::string AudioFile::localPath(const std::string& location)
{
    // file: URLs are resolved through QUrl; an invalid or non-local one gives an empty path.
    if (location.starts_with("file:")) {
        const QUrl url(QString::fromStdString(location));
        return url.isValid() && url.isLocalFile() ? url.toLocalFile().toStdString() : std::string();
    }
    // Only absolute paths are accepted. Relative paths and other schemes give an empty path, which
    // the constructor reports as notLocal.
    if (location.starts_with("/")) {
        return location;
    }
    return {};
}

AudioFile::AudioFile(const std::string& location) : path_(localPath(location))
{
    if (path_.empty()) {
        fail(AudioError::Kind::notLocal, location);
    }
    std::error_code error;
    // The error_code overload turns a missing or unreadable path into false instead of throwing.
    if (!std::filesystem::is_regular_file(path_, error)) {
        fail(AudioError::Kind::notFound, path_);
    }
    const AudioBackendLoader::Result& module = AudioBackendLoader::shared();
    if (module.backend == nullptr) {
        // Without a decoder no file plays; each fails like a damaged one.
        throw AudioError(AudioError::Kind::damaged, "The audio decoder could not be loaded: " + module.error);
    }
    // Preset to damaged so that a null decoder is still reported as damaged if the module leaves
    // failure unset.
    AudioError::Kind failure = AudioError::Kind::damaged;
    decoder_.reset(module.backend->openDecoder(path_, failure));
    if (decoder_ == nullptr) {
        fail(failure, path_);
    }
    // Cached so that format() needs no call into the module.
    format_ = decoder_->format();
}

AudioFile::~AudioFile() = default;

double AudioFile::duration() const
{
    return decoder_->duration();
}

void AudioFile::seek(std::int64_t frame)
{
    decoder_->seek(frame);
}

int AudioFile::read(float* const* planes, int maxFrames)
{
    return decoder_->read(planes, maxFrames);
}

} // namespace qf
