#pragma once

#include "core/Collection.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qf {

// The rules of the artwork self-test: which stored covers it samples, when it passes, and the
// texts of its check and notes.
struct ArtworkSample {
    static constexpr std::size_t maximumAlbums = 100;
    static constexpr int side = 300;
    static constexpr qsizetype outcomeCharacters = 120;

    // 0, step, 2 x step, ... below count, at most 100 of them; step is count / 100 from 100 albums on.
    static std::vector<std::size_t> indices(std::size_t count);
    // The album's 300-pixel cover URL, when it has artwork whose URL is valid and absolute.
    static std::optional<QUrl> storedUrl(const Collection& album);
    // The stored URLs of the sampled albums that have one, in order.
    static std::vector<QUrl> storedUrls(const std::vector<Collection>& albums);
    // Only web addresses are fetched: a stored library can carry file: or other schemes.
    static bool isFetchable(const QUrl& url);
    // At least 90 % of the sampled covers loaded, and there was at least one to load.
    static bool passes(std::size_t loaded, std::size_t sampled);

    static std::string checkText(std::size_t loaded, std::size_t sampled);
    // The outcome of a download that got an answer: "data" or "empty", and whether an image
    // reader finds an image in it.
    static std::string bodyOutcome(const QByteArray& body);
    // The outcome of a failed download: its error text cut to 120 characters.
    static std::string failureOutcome(const QString& error);
    // The first characters of text as a reader counts them, never a part of one.
    static QString firstCharacters(const QString& text, qsizetype count);
    static std::string fetchNote(const std::map<std::string, int>& outcomes);
    // The scheme of the first sampled URL, "none" without one.
    static std::string liveNote(std::size_t loaded, std::size_t albums, const std::vector<QUrl>& sampled);
};

} // namespace qf
