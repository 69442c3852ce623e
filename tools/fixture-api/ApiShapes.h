#pragma once

#include "tools/fixture-api/ApiExchange.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf::fixture {

// The web API's common reply shapes: paged lists with "next", id filters, errors.
struct ApiShapes {
    struct Page {
        std::size_t limit = 25;
        std::size_t offset = 0;
    };

    // "limit" and "offset" of the request; ApiError 400 when out of range.
    static Page page(const ApiRequest& request, std::size_t defaultLimit, std::size_t maxLimit);

    // {data: the page's items, next: the following page when there is one, meta: {total}}.
    static QJsonObject list(const ApiRequest& request, std::size_t total, Page page,
                            const std::function<QJsonObject(std::size_t)>& item);

    // The request's own path and query with "offset" set, as the web API writes "next".
    static std::string nextLink(const ApiRequest& request, std::size_t offset);

    // The comma-separated "ids" parameter, if given; ApiError 400 when empty or too long.
    static std::optional<std::vector<std::string>> ids(const ApiRequest& request, std::size_t maxCount);

    static ApiResponse json(const QJsonObject& object, int status = 200);
    static ApiResponse data(const QJsonArray& items);
    static ApiResponse error(int status, const std::string& title, const std::string& detail);
    static ApiResponse noContent();

    // ApiError 405 unless the request uses one of the methods.
    static void requireMethod(const ApiRequest& request, std::initializer_list<std::string_view> methods);

    static std::string percentEncode(std::string_view text);
};

} // namespace qf::fixture
