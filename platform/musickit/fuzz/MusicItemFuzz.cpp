// Any bytes as a web API reply: each resource of its "data" list decodes as an item or is refused
// as malformed, whatever its type claims.
#include "platform/musickit/MusicItemDecoder.h"
#include "platform/musickit/MusicKitError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

namespace {

template <class Decode> void attempt(Decode decode)
{
    try {
        decode();
    } catch (const qf::MusicKitError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    const QJsonValue list = document.object().value(QStringLiteral("data"));
    for (const QJsonValue resource : list.toArray()) {
        attempt([&] { qf::MusicItemDecoder::item(resource); });
        attempt([&] { qf::MusicItemDecoder::track(resource); });
        const QJsonValue attributes = resource.toObject().value(QStringLiteral("attributes"));
        qf::MusicItemDecoder::artwork(attributes.toObject().value(QStringLiteral("artwork")));
        qf::MusicItemDecoder::date(attributes.toObject().value(QStringLiteral("dateAdded")));
    }
    return 0;
}
