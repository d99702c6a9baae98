#pragma once

// What an HTTP request asks for: URL, method, headers, body and time-out. A plain value; the
// transfer happens in HttpRequestOperation or http::performBlocking.
//
//   platform::HttpRequest request;
//   request.url = base + "/ping";
//   request.method = "POST";
//   request.body = json.dump();
//   request.setHeader("Content-Type", "application/json; charset=utf-8");
//   request.timeout = 10s;

#include "platform/foundation/Clock.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Header fields in the order given or received. Names keep their spelling; lookups ignore case,
// as HTTP does.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first field named `name` (any case), or none.
std::optional<std::string> httpHeaderValue(const HttpHeaders&, std::string_view name);
// Replaces the first field named `name` (any case) and drops the others of that name, or appends
// one when there is none.
void setHttpHeader(HttpHeaders&, std::string name, std::string value);
// Drops every field named `name` (any case).
void removeHttpHeader(HttpHeaders&, std::string_view name);

struct HttpRequest {
    static constexpr Duration kDefaultTimeout = std::chrono::seconds(45);

    std::string url;
    std::string method { "GET" };
    HttpHeaders headers;
    std::string body; // Bytes, sent as they are; empty means no body.
    // The longest the whole exchange may take, redirections included. Real time: the network
    // does not follow a test's manual clock.
    Duration timeout { kDefaultTimeout };
    // The longest answer body accepted, in bytes; 0 accepts any. A longer one stops the transfer
    // as soon as it goes over, failing with kURLErrorDataLengthExceedsMaximum.
    std::size_t maxBodyBytes { 0 };
    // A request the server must not receive twice, because it could not tell the second from a
    // new one (a help ticket): it goes on a connection of its own. On a reused connection that
    // closes before any answer, the transfer library sends the request again by itself, which is
    // right for an idle connection the server had closed, and wrong when the server took the
    // request before it closed.
    bool sendOnce { false };

    std::optional<std::string> header(std::string_view name) const { return httpHeaderValue(headers, name); }
    void setHeader(std::string name, std::string value)
    {
        setHttpHeader(headers, std::move(name), std::move(value));
    }
};

} // namespace platform
