#pragma once

#include "platform/musickit/MusicItemID.h"
#include "platform/musickit/RequestSlots.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qf {

// What a server answered to one request.
struct MusicDataResponse {
    QByteArray data;
    int statusCode = 0;
    QUrl url;
};

// One page of a list resource: its items and the checked link to the page after it.
struct MusicPage {
    QJsonArray data;
    std::optional<QUrl> next;
};

// The pages one paged list has visited, shared by its batches so that a server cannot make it loop.
struct MusicPageTrail {
    QSet<QString> visited;
    int pages = 0;
};

// The connection to the Apple Music web API for the thread that creates it: it owns its network
// access manager, so a worker thread makes its own client and keeps it for as long as requests
// run. Every request carries the tokens, goes only to the API root, follows no redirect and is
// bounded in time and size.
class MusicAPIClient {
public:
    struct Limits {
        std::chrono::milliseconds timeout{60000};
        // Far past any real library (a hundred thousand songs are a thousand pages); it only
        // ends a server that never stops sending pages.
        int maximumPages = 100000;
        qint64 maximumReplyBytes = 32 * 1024 * 1024;
        // The longest a request waits to be sent again after a 429 that says when to retry.
        std::chrono::milliseconds maximumRetryWait{10000};
        // Pages of getAllPages lists asked for at once, across the client: a real connection
        // answers a page in 100 to 300 ms, so a large library is read many pages side by side.
        int pagesInFlight = 16;
    };

    // Takes one page's items with the page's place in the list (0 for the first); may throw,
    // which fails the read.
    using PageTaker = std::function<void(std::size_t index, QJsonArray data)>;

    static constexpr int pageSize = 100;

    // The API root: QUILLFERN_API_BASE_URL when set (a developer override, for the loopback
    // fixture server), else https://api.music.apple.com. None when the override is not a plain
    // http or https origin.
    static std::optional<QUrl> defaultBaseURL();

    explicit MusicAPIClient(std::optional<QUrl> baseURL = defaultBaseURL());
    MusicAPIClient(std::optional<QUrl> baseURL, Limits limits);
    MusicAPIClient(const MusicAPIClient&) = delete;
    MusicAPIClient& operator=(const MusicAPIClient&) = delete;

    const std::optional<QUrl>& baseURL() const { return baseURL_; }
    const Limits& limits() const { return limits_; }

    // The URL of a path under the root ("/v1/...", ids encoded with segment()); throws badURL
    // when it leaves /v1/.
    QUrl url(const QString& path, const QUrlQuery& query = {}) const;
    // True for a URL on the root's scheme, host and port whose path stays under /v1/.
    bool isUnderRoot(const QUrl& url) const;
    // A "next" link of a list, resolved against the root; throws badURL when it leads elsewhere.
    QUrl pageLink(const QString& next) const;
    // An identifier as one path segment, so that it cannot change the path.
    static QString segment(const MusicItemID& id);
    // A query text with every value percent-encoded ("+" and "&" included).
    static QUrlQuery query(std::initializer_list<std::pair<QString, QString>> items);

    // Sends a prepared request with the tokens. Fails without tokens, for a URL outside the root,
    // on a network error, a timeout, an oversized reply or a redirect; any other status is returned,
    // except that a 401 or 403 for the account's own resources while the developer token alone is
    // still accepted withdraws the sign-in (MusicAuthorization::signInWithdrawn) and fails.
    // A 429 with Retry-After is sent once more after the time it gives (at most maximumRetryWait).
    QCoro::Task<MusicDataResponse> send(QNetworkRequest request, QByteArray method = "GET", QByteArray body = {});

    // GET of a JSON object; a status outside 200 to 299 is an error, and so is a 404 unless
    // notFoundIsNone, which makes it none.
    QCoro::Task<std::optional<QJsonObject>> getObject(QUrl url, bool notFoundIsNone = false);
    // Reads pages from first on until maximumItems items are read or the list ends, asking for at
    // most pagesOf items a page (the most the resource allows). A 404 of the first page is an
    // empty list when notFoundIsEmpty.
    QCoro::Task<MusicPage> getItems(QUrl first, int maximumItems, std::shared_ptr<MusicPageTrail> trail,
                                    bool notFoundIsEmpty = false, int pagesOf = pageSize);
    // Every page of a list, from first (no offset of its own) on, in pages of pageSize, each handed
    // to take as it arrives, so possibly out of order. When the first page is full and its
    // "meta.total" tells the list's length, the pages after it are asked for side by side by
    // their "offset" (at most pagesInFlight at once), and the list goes on by "next" links past
    // the last of them; otherwise every page follows the one before by its "next" link. Every
    // page passes the checks getItems makes. The first failure fails the read once the pages
    // already on their way are back, with no page asked for after it.
    QCoro::Task<> getAllPages(QUrl first, std::shared_ptr<MusicPageTrail> trail, PageTaker take);

    // The resources of the given ids under path ("/v1/..."), asked in groups of idsPerRequest ids
    // in the order given; ids the server does not know are left out, and a 404 is an empty group.
    QCoro::Task<QJsonArray> getByIDs(QString path, std::vector<MusicItemID> ids, std::size_t idsPerRequest = pageSize);

    // The storefront (country code) of the account, asked once per client.
    QCoro::Task<QString> storefront();
    // Asks the server for the storefront again.
    QCoro::Task<QString> fetchStorefront();

private:
    struct PageRun;
    struct Attempt {
        MusicDataResponse response;
        std::optional<std::chrono::milliseconds> retryAfter;
    };
    QCoro::Task<Attempt> sendOnce(QNetworkRequest request, QByteArray method, QByteArray body);
    // The request as it is, bounded in time and size.
    QCoro::Task<Attempt> transfer(QNetworkRequest request, QByteArray method, QByteArray body);
    // Whether the API still takes the developer token, asked with it alone.
    QCoro::Task<bool> acceptsDeveloperToken(QString developerToken);
    // Qt opens at most this many HTTP/1.1 connections to one host for an access manager.
    static constexpr int connectionsPerManager = 6;

    // Counts a page on the trail; fails for a page seen before or past maximumPages.
    void enterPage(MusicPageTrail& trail, const QUrl& page) const;
    // A page's checked "next" link, which must stay on first's list; none at the end.
    std::optional<QUrl> nextLink(const QJsonObject& page, const QUrl& first) const;
    // One page of pageSize items of a getAllPages list, sent once one of its slots is free.
    QCoro::Task<QJsonObject> getPage(QUrl url, MusicPageTrail& trail);
    // Pages 1 to end - 1 of first's list, side by side; the last one's "next" link.
    QCoro::Task<std::optional<QUrl>> getPagesAt(QUrl first, std::size_t end, MusicPageTrail& trail,
                                                const PageTaker& take);
    QCoro::Task<> pageWorker(QUrl first, PageRun& run, MusicPageTrail& trail, const PageTaker& take);

    std::optional<QUrl> baseURL_;
    Limits limits_;
    struct Manager {
        std::unique_ptr<QNetworkAccessManager> network;
        int inFlight = 0;
    };
    // Enough managers that pagesInFlight requests each have a connection of their own; a request
    // goes to the one with the fewest in flight.
    std::vector<Manager> managers_;
    RequestSlots pageSlots_;
    std::optional<QString> storefront_;
};

} // namespace qf
