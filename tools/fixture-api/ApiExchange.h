#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qf::fixture {

// One HTTP exchange as the fixture account sees it, apart from the socket layer.
struct ApiRequest {
    std::string method = "GET";
    // The decoded path, e.g. "/v1/me/library/songs".
    std::string path;
    // Decoded query parameters; a repeated key keeps its first value.
    std::map<std::string, std::string> query;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;
};

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// A refused request, answered in the web API's error shape.
struct ApiError : std::runtime_error {
    ApiError(int status, std::string title, const std::string& detail)
        : std::runtime_error(detail), status(status), title(std::move(title))
    {}

    static ApiError badParameter(const std::string& detail) { return {400, "Invalid Parameter Value", detail}; }
    static ApiError notFound(const std::string& detail = "The requested resource was not found.")
    {
        return {404, "Resource Not Found", detail};
    }

    int status;
    std::string title;
};

} // namespace qf::fixture
