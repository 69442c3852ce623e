/*
 * Writes profiling marks as a JSON array of Chrome trace events: the constructor opens the file
 * and writes "[", each mark appends one object, and the destructor closes the array. An interval's
 * begin and end carry the same id from a counter so a viewer can pair them; instant events carry
 * none. With no file open, every call returns at once.
 */
#include "platform/signpost/Signposter.h"

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace qf {
namespace {

std::string jsonEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            escaped += buffer;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

Signposter& Signposter::shared()
{
    // The path is read once, on the first call; the instance lasts until the process ends, when
    // its destructor closes the array.
    static Signposter instance([] {
        const char* path = std::getenv(environmentVariable);
        return std::string(path != nullptr ? path : "");
    }());
    return instance;
}

Signposter::Signposter(const std::string& path)
{
    if (!path.empty()) {
        file_ = std::fopen(path.c_str(), "w");
        if (file_ != nullptr) {
            std::fputs("[\n", file_);
        }
    }
}

Signposter::~Signposter()
{
    if (file_ != nullptr) {
        std::fputs("\n]\n", file_);
        std::fclose(file_);
    }
}

Signposter::IntervalId Signposter::beginInterval(std::string_view name)
{
    if (file_ == nullptr) {
        // Id 0 stands for no interval and endInterval ignores it, which is why numbering starts at
        // 1.
        return 0;
    }
    IntervalId id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
    }
    write(name, 'b', id);
    return id;
}

void Signposter::endInterval(std::string_view name, IntervalId id)
{
    if (file_ != nullptr && id != 0) {
        write(name, 'e', id);
    }
}

void Signposter::emitEvent(std::string_view name)
{
    if (file_ != nullptr) {
        write(name, 'i', 0);
    }
}

void Signposter::write(std::string_view name, char phase, IntervalId id)
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The lock also covers the choice of separator and first_, so concurrent writers neither
    // interleave objects nor drop a comma.
    std::lock_guard lock(mutex_);
    std::fprintf(file_, "%s{\"name\":\"%s\",\"cat\":\"%s\",\"ph\":\"%c\",\"ts\":%lld,\"pid\":%d,\"tid\":%d",
                 first_ ? "" : ",\n", jsonEscaped(name).c_str(), subsystem, phase, static_cast<long long>(micros),
                 static_cast<int>(getpid()), static_cast<int>(gettid()));
    if (phase == 'i') {
        std::fputs(",\"s\":\"p\"}", file_);
    } else {
        std::fprintf(file_, ",\"id\":%llu}", static_cast<unsigned long long>(id));
    }
    // Flushing each event leaves what was written on disk even if the destructor never runs.
    std::fflush(file_);
    first_ = false;
}

} // namespace qf
