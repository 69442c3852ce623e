#include "platform/medialibrary/TagReader.h"

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace qf {

namespace {

// Exceptions end here: the caller may not share the module's copies of their types.
bool read(const char* path, TagReader::Tags& tags) noexcept
{
    try {
        TagLib::FileRef reference(path, true, TagLib::AudioProperties::Average);
        // TagLib accepts some non-audio bytes with an audio extension; a real stream has a sample rate.
        if (reference.isNull() || reference.audioProperties() == nullptr ||
            reference.audioProperties()->sampleRate() <= 0) {
            return false;
        }
        tags.milliseconds = reference.audioProperties()->lengthInMilliseconds();
        if (const TagLib::Tag* tag = reference.tag()) {
            tags.title = tag->title().to8Bit(true);
            tags.artist = tag->artist().to8Bit(true);
            tags.album = tag->album().to8Bit(true);
            tags.track = tag->track();
        }
        return true;
    } catch (...) {
        return false;
    }
}

constexpr TagReader reader{TagReader::currentVersion, &read};

} // namespace

} // namespace qf

extern "C" [[gnu::visibility("default")]] const qf::TagReader* qfTagReader()
{
    return &qf::reader;
}
