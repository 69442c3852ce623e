#include "platform/musickit/Artwork.h"

namespace qf {

std::optional<QUrl> Artwork::url(int width, int height) const
{
    QString text = urlTemplate;
    text.replace(QLatin1String("{w}"), QString::number(width));
    text.replace(QLatin1String("{h}"), QString::number(height));
    // Some templates also name the image format; the artwork server answers with its own.
    text.replace(QLatin1String("{f}"), QLatin1String("png"));
    const QUrl result(text, QUrl::StrictMode);
    if (text.isEmpty() || !result.isValid() || result.isRelative()) {
        return std::nullopt;
    }
    return result;
}

} // namespace qf
