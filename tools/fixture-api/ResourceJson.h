#pragma once

#include "tools/fixture-api/account/DemoAccount.h"

#include <QJsonObject>

#include <cstdint>
#include <string>

namespace qf::fixture {

// The web API's resource objects ({id, type, href, attributes}) for the demo account's items.
// Artwork and preview URLs point at this server's own origin.
class ResourceJson {
public:
    ResourceJson(const DemoAccount& account, std::string origin);

    QJsonObject librarySong(std::uint32_t index) const;
    QJsonObject libraryAlbum(std::uint32_t index) const;
    QJsonObject libraryArtist(std::uint32_t index) const;
    QJsonObject libraryPlaylist(std::uint32_t index) const;
    QJsonObject song(std::uint32_t index) const;
    QJsonObject album(std::uint32_t index) const;
    QJsonObject artist(std::uint32_t index) const;
    QJsonObject playlist(std::uint32_t index) const;
    QJsonObject station(std::uint32_t index) const;
    QJsonObject homeItem(const DemoAccount::HomeItem& item) const;
    QJsonObject rating(const std::string& type, const std::string& id, int value) const;
    QJsonObject storefront() const;

    // "YYYY-MM-DDTHH:MM:SSZ" for Unix seconds.
    static QString isoDate(std::int64_t seconds);

private:
    QJsonObject resource(const std::string& id, const char* type, const QString& href, QJsonObject attributes) const;
    QJsonObject artwork(const std::string& key) const;
    QJsonObject songAttributes(const DemoAccount::Song& song) const;
    QString catalogHref(const char* type, const std::string& id) const;

    const DemoAccount& account;
    std::string origin;
};

} // namespace qf::fixture
