#pragma once

// A started sandbox with one seeded rider, a plain HTTP client that sends dispatch messages as
// the rider client does, and a raw socket exchange for faults that only show at the socket.

#include "sandbox/Sandbox.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavo::sandbox::test {

using Json = nlohmann::json;

inline constexpr const char* kToken = "token-ann";

// What a client saw of one exchange, byte by byte.
struct RawExchange {
    std::string received;     // Everything read before the connection ended.
    bool reset { false };     // It ended with "connection reset" rather than an orderly close.
    int status { 0 };         // 0 when no status line came.
    std::string body;         // After the headers.
    std::optional<std::size_t> contentLength;
    std::optional<std::string> location;
};

class SandboxFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A dispatch message of the rider `token` with the entries every message carries.
    static Json message(const std::string& type, Json entries = Json::object(), const std::string& token = kToken);
    // POSTs `body` to the dispatch URL with the client's headers; expects HTTP 200 and a JSON
    // object back.
    Json send(const Json& body);
    // The same, returning the raw result.
    httplib::Result post(const std::string& path, const std::string& body, const std::string& token = kToken);
    // One request on a connection of its own, read until the server ends it.
    RawExchange exchange(const std::string& method, const std::string& path, const std::string& body);

    Sandbox m_sandbox;
    std::optional<httplib::Client> m_client;
};

} // namespace tavo::sandbox::test
