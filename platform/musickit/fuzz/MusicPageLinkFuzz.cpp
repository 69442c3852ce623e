// Any text as a list's "next" link: the client follows it only when it stays under the API root —
// same scheme, host and port, no user information, a path under /v1/ — and refuses it otherwise.
#include "platform/musickit/MusicAPIClient.h"
#include "platform/musickit/MusicKitError.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const qf::MusicAPIClient& client, const QString& next)
{
    QUrl followed;
    try {
        followed = client.pageLink(next);
    } catch (const qf::MusicKitError&) {
        return;
    }
    const QUrl& root = *client.baseURL();
    const int defaultPort = root.scheme() == QLatin1String("https") ? 443 : 80;
    const QString path = followed.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    if (followed.scheme() != root.scheme() || followed.host().compare(root.host(), Qt::CaseInsensitive) != 0 ||
        followed.port(defaultPort) != root.port(defaultPort) || !followed.userInfo().isEmpty() ||
        !path.startsWith(QLatin1String("/v1/")))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const qf::MusicAPIClient apple(QUrl(QStringLiteral("https://api.music.apple.com")));
    static const qf::MusicAPIClient loopback(QUrl(QStringLiteral("http://127.0.0.1:8080")));
    const QString next = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    check(apple, next);
    check(loopback, next);
    return 0;
}
