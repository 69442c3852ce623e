// Reading paged lists: one page after another by their "next" links, or side by side by offset.
#include "platform/musickit/MusicAPIClient.h"

#include "platform/musickit/MusicKitError.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qf {

namespace {

QString pageKey(QUrl url)
{
    // The limit is left out of the key, so the same page asked with another page size counts as
    // already seen.
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("limit"));
    url.setQuery(query);
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

QString listPath(const QUrl& url)
{
    // The path alone, without query or trailing slash: "/v1/x/" and "/v1/x?offset=100" give the
    // same list.
    return url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash).path(QUrl::FullyEncoded);
}

QUrl withParameter(QUrl url, const QString& name, qint64 value)
{
    QUrlQuery query(url);
    // Every earlier value of the name goes, so "offset=5&offset=7" becomes a single offset.
    query.removeAllQueryItems(name);
    query.addQueryItem(name, QString::number(value));
    url.setQuery(query);
    return url;
}

QJsonArray pageData(const QJsonObject& page)
{
    const QJsonValue data = page.value(QLatin1String("data"));
    if (!data.isUndefined() && !data.isArray()) {
        throw MusicKitError::malformed(QStringLiteral("\"data\" is not a list"));
    }
    return data.toArray();
}

// The list's length when the page tells it as a whole number; none otherwise, and the list is then
// read by its links.
std::optional<qint64> listTotal(const QJsonObject& page)
{
    const QJsonValue total = page.value(QLatin1String("meta")).toObject().value(QLatin1String("total"));
    if (!total.isDouble()) {
        return std::nullopt;
    }
    const double number = total.toDouble();
    // Only a whole, non-negative number small enough to be exact as a double is a length: 250 is
    // read, 2.5 gives none.
    if (number < 0 || number != std::trunc(number) || number > 9.0e15) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

MusicKitError tooManyPages()
{
    return MusicKitError(MusicKitError::Kind::tooManyPages,
                         QStringLiteral("Apple Music sent more pages than the player reads."));
}

} // namespace

struct MusicAPIClient::PageRun {
    // The next page index a worker claims, starting after the first page, and the index the offset
    // pages stop before.
    std::size_t next = 1;
    std::size_t end = 1;
    // The first failure of any worker; the next link of the last offset page goes in after.
    std::exception_ptr error;
    std::optional<QUrl> after;
};

void MusicAPIClient::enterPage(MusicPageTrail& trail, const QUrl& page) const
{
    const QString key = pageKey(page);
    // A repeated page fails before the limit is checked, and a page is counted only when both
    // checks pass.
    if (trail.visited.contains(key)) {
        throw MusicKitError::malformed(QStringLiteral("a page link leads back to an earlier page"));
    }
    if (trail.pages >= limits_.maximumPages) {
        throw tooManyPages();
    }
    trail.visited.insert(key);
    ++trail.pages;
}

std::optional<QUrl> MusicAPIClient::nextLink(const QJsonObject& page, const QUrl& first) const
{
    const QJsonValue link = page.value(QLatin1String("next"));
    // A missing or null "next" ends the list.
    if (link.isUndefined() || link.isNull()) {
        return std::nullopt;
    }
    if (!link.isString()) {
        throw MusicKitError::malformed(QStringLiteral("\"next\" is not text"));
    }
    QUrl next = pageLink(link.toString());
    // The next page continues the same list: a link to another path is another kind of item.
    if (listPath(next) != listPath(first)) {
        throw MusicKitError::malformed(QStringLiteral("a page link leads to another kind of item"));
    }
    return next;
}

QCoro::Task<MusicPage> MusicAPIClient::getItems(QUrl first, int maximumItems, std::shared_ptr<MusicPageTrail> trail,
                                                bool notFoundIsEmpty, int pagesOf)
{
    MusicPage result;
    std::optional<QUrl> next = first;
    bool isFirst = true;
    while (next && result.data.size() < maximumItems) {
        enterPage(*trail, *next);
        // Asks only for what is still wanted: maximumItems 250 with pages of 100 asks for 100, 100
        // and then 50.
        const int size = static_cast<int>(std::min<qsizetype>(pagesOf, maximumItems - result.data.size()));
        // Arguments stay named: GCC 12 can destroy temporaries of an awaited call twice.
        const QUrl page = withParameter(*next, QStringLiteral("limit"), size);
        // A 404 becomes an empty list only on the first page; later it is an error.
        const std::optional<QJsonObject> object = co_await getObject(page, isFirst && notFoundIsEmpty);
        if (!object) {
            co_return result;
        }
        isFirst = false;
        for (const QJsonValue& item : pageData(*object)) {
            result.data.append(item);
        }
        next = nextLink(*object, first);
    }
    // The link is kept when the item limit ended the loop, so the caller can read on from there.
    result.next = next;
    co_return result;
}

QCoro::Task<> MusicAPIClient::getAllPages(QUrl first, std::shared_ptr<MusicPageTrail> trail, PageTaker take)
{
    QJsonObject page = co_await getPage(first, *trail);
    QJsonArray data = pageData(page);
    std::optional<QUrl> next = nextLink(page, first);
    const std::optional<qint64> total = listTotal(page);
    const bool full = data.size() == pageSize;
    // The first page is handed over before its totals decide how the rest is read.
    take(0, std::move(data));
    std::size_t index = 1;
    if (next && full && total && *total > pageSize) {
        // Checked before anything is sent, so that a made-up total asks for nothing.
        const qint64 pages = (*total + pageSize - 1) / pageSize;
        // The offset pages must fit the pages still allowed on the trail.
        if (pages - 1 > limits_.maximumPages - trail->pages) {
            throw tooManyPages();
        }
        index = static_cast<std::size_t>(pages);
        // The last offset page's "next" link, or none, carries the list on, and indices continue
        // from pages.
        next = co_await getPagesAt(first, index, *trail, take);
    }
    while (next) {
        page = co_await getPage(*next, *trail);
        data = pageData(page);
        next = nextLink(page, first);
        // Pages read by link are handed over in order, each after the one before arrives.
        take(index++, std::move(data));
    }
}

QCoro::Task<QJsonObject> MusicAPIClient::getPage(QUrl url, MusicPageTrail& trail)
{
    // A repeated page or one past the limit fails before waiting for a slot, so it never holds
    // one.
    enterPage(trail, url);
    co_await pageSlots_.acquire();
    const RequestSlots::Held held(pageSlots_);
    const QUrl page = withParameter(url, QStringLiteral("limit"), pageSize);
    const std::optional<QJsonObject> object = co_await getObject(page);
    // getObject without notFoundIsNone throws rather than returning none, so the dereference
    // holds.
    co_return *object;
}

QCoro::Task<std::optional<QUrl>> MusicAPIClient::getPagesAt(QUrl first, std::size_t end, MusicPageTrail& trail,
                                                            const PageTaker& take)
{
    PageRun run;
    run.end = end;
    // Never more workers than pages: end 3 gives two workers even with 16 pages allowed in flight.
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(1, limits_.pagesInFlight)), run.end - run.next);
    std::vector<QCoro::Task<>> workers;
    workers.reserve(count);
    // Each worker starts as it is created, so the pages go out side by side before any worker is
    // awaited.
    for (std::size_t worker = 0; worker < count; ++worker) {
        workers.push_back(pageWorker(first, run, trail, take));
    }
    // Every worker is awaited before the error is raised, so no request is left running once this
    // returns.
    for (QCoro::Task<>& worker : workers) {
        co_await std::move(worker);
    }
    if (run.error) {
        std::rethrow_exception(run.error);
    }
    co_return run.after;
}

QCoro::Task<> MusicAPIClient::pageWorker(QUrl first, PageRun& run, MusicPageTrail& trail, const PageTaker& take)
{
    while (!run.error && run.next < run.end) {
        // The index is claimed before any await, so two workers never take the same page.
        const std::size_t index = run.next++;
        try {
            const QUrl url = withParameter(first, QStringLiteral("offset"), static_cast<qint64>(index) * pageSize);
            const QJsonObject page = co_await getPage(url, trail);
            QJsonArray data = pageData(page);
            std::optional<QUrl> next = nextLink(page, first);
            // A page that comes back after another failed is left out.
            if (run.error) {
                break;
            }
            // Only the last page's link carries the list on; the others lead to pages already
            // asked by offset.
            if (index + 1 == run.end) {
                run.after = std::move(next);
            }
            take(index, std::move(data));
        } catch (...) {
            // Only the first failure is kept; the loop's test then stops every worker from
            // claiming another page.
            if (!run.error) {
                run.error = std::current_exception();
            }
        }
    }
}

} // namespace qf
