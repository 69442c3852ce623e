// Any bytes as the tokens file: refused, or one or two tokens that can go into a request header as they are.
#include "platform/musickit/MusicTokens.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Absent, or plain visible ASCII.
bool headerSafe(const QString& token)
{
    for (const QChar c : token) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto tokens = qf::MusicTokens::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (tokens && (!headerSafe(tokens->developerToken) || !headerSafe(tokens->musicUserToken) ||
                   (tokens->developerToken.isEmpty() && tokens->musicUserToken.isEmpty())))
        std::abort();
    return 0;
}
