/*
 * Parses paging and id parameters from a request's query and builds responses in the web API's
 * JSON shapes. Bad parameters throw ApiError::badParameter, which answers 400. list emits one page
 * of items together with the full total, and adds a next link that repeats the query at the page's
 * end offset.
 */
#include "tools/fixture-api/ApiShapes.h"

#include <QJsonDocument>

#include <algorithm>
#include <charconv>

namespace qf::fixture {

namespace {

std::size_t number(const ApiRequest& request, const std::string& name, std::size_t fallback, std::size_t low,
                   std::size_t high)
{
    const auto found = request.query.find(name);
    if (found == request.query.end()) {
        return fallback;
    }
    const auto& text = found->second;
    std::size_t value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An empty value, trailing characters, a sign or an overflow all fail here: "10x", "-1" and ""
    // each answer 400, as does a value outside low to high.
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        throw ApiError::badParameter("Value of '" + name + "' must be an integer from " + std::to_string(low) + " to " +
                                     std::to_string(high) + ".");
    }
    return value;
}

} // namespace

ApiShapes::Page ApiShapes::page(const ApiRequest& request, std::size_t defaultLimit, std::size_t maxLimit)
{
    // Limit is bounded from 1 to maxLimit and offset from 0 to 100,000,000, so offset plus limit
    // cannot overflow in list.
    return {number(request, "limit", defaultLimit, 1, maxLimit), number(request, "offset", 0, 0, 100'000'000)};
}

QJsonObject ApiShapes::list(const ApiRequest& request, std::size_t total, Page page,
                            const std::function<QJsonObject(std::size_t)>& item)
{
    QJsonArray items;
    // With total 25 and limit 10, offset 0 gives items 0 to 9 and a next link at offset 10. Offset
    // 20 gives items 20 to 24 and no next link. An offset past the total gives an empty data
    // array.
    const auto end = std::min(total, page.offset + page.limit);
    for (auto index = page.offset; index < end; ++index) {
        items.append(item(index));
    }
    QJsonObject reply{{"data", items}, {"meta", QJsonObject{{"total", static_cast<qint64>(total)}}}};
    if (end < total) {
        reply.insert("next", QString::fromStdString(nextLink(request, end)));
    }
    return reply;
}

std::string ApiShapes::nextLink(const ApiRequest& request, std::size_t offset)
{
    // The new offset comes first, then every other parameter in the map's name order. The old
    // offset is dropped, and the path itself is not encoded.
    auto link = request.path + "?offset=" + std::to_string(offset);
    for (const auto& [name, value] : request.query) {
        if (name != "offset") {
            link += "&" + percentEncode(name) + "=" + percentEncode(value);
        }
    }
    return link;
}

std::optional<std::vector<std::string>> ApiShapes::ids(const ApiRequest& request, std::size_t maxCount)
{
    const auto found = request.query.find("ids");
    if (found == request.query.end()) {
        return std::nullopt;
    }
    std::vector<std::string> ids;
    const std::string_view text = found->second;
    // Running up to size inclusive catches the last segment, and empty segments are skipped:
    // "a,,b," gives [a, b], while "," gives nothing and answers 400.
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find(',', start), text.size());
        if (end > start) {
            ids.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    if (ids.empty() || ids.size() > maxCount) {
        throw ApiError::badParameter("Value of 'ids' must list from 1 to " + std::to_string(maxCount) + " ids.");
    }
    return ids;
}

ApiResponse ApiShapes::json(const QJsonObject& object, int status)
{
    return {status, "application/json", QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), {}};
}

ApiResponse ApiShapes::data(const QJsonArray& items)
{
    return json({{"data", items}});
}

ApiResponse ApiShapes::error(int status, const std::string& title, const std::string& detail)
{
    const QJsonObject entry{{"id", QStringLiteral("fixture-%1").arg(status)},
                            {"status", QString::number(status)},
                            {"code", QString::number(status * 100)},
                            {"title", QString::fromStdString(title)},
                            {"detail", QString::fromStdString(detail)}};
    return json({{"errors", QJsonArray{entry}}}, status);
}

ApiResponse ApiShapes::noContent()
{
    // An empty content type and body leave the server's reply without content.
    return {204, "", "", {}};
}

void ApiShapes::requireMethod(const ApiRequest& request, std::initializer_list<std::string_view> methods)
{
    if (std::find(methods.begin(), methods.end(), request.method) == methods.end()) {
        throw ApiError(405, "Method Not Allowed", request.method + " is not supported here.");
    }
}

std::string ApiShapes::percentEncode(std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const auto character : text) {
        const auto byte = static_cast<unsigned char>(character);
        // Commas pass unencoded so an ids list stays readable in a next link. Every other byte
        // becomes an uppercase %XX, so a space becomes %20.
        if (std::isalnum(byte) || byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == ',') {
            encoded += character;
        } else {
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0xf];
        }
    }
    return encoded;
}

} // namespace qf::fixture
