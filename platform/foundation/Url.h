#pragma once

// An absolute, hierarchical URL ("scheme://[user[:password]@]host[:port]/path?query#fragment"),
// checked and normalised by libcurl's URL parser, with the relative resolution a redirect's
// Location needs and percent-encoding helpers. A plain value.
//
//   auto base = platform::Url::parse("https://dispatch.example/v1/ping?x=1");
//   base->resolve("../status")->absoluteString();   // "https://dispatch.example/status"
//   platform::Url url;                              // built from components
//   url.setScheme("https"); url.setHost("example.com");
//   url.setQueryItems({ { "q", "São Paulo" } });   // "https://example.com/?q=S%C3%A3o%20Paulo"
//
// Components are read and written as they appear in the URL, percent-encoded; percentDecode()
// gives their text. The scheme is lower-cased, and an empty path reads as "/".

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The ASCII characters that percentEncode leaves as they are; every other byte, and every byte of
// a non-ASCII character's UTF-8 form, becomes "%XX".
class UrlCharacterSet {
public:
    explicit UrlCharacterSet(std::string_view asciiCharacters);

    // The characters each part of a URL may hold unescaped (as the phone platform defines them).
    static const UrlCharacterSet& queryAllowed(); // unreserved, sub-delims, ":@/?"
    static const UrlCharacterSet& fragmentAllowed(); // the same as the query's
    static const UrlCharacterSet& pathAllowed(); // unreserved, sub-delims but ";", ":@/"
    static const UrlCharacterSet& hostAllowed(); // unreserved, sub-delims, ":[]"
    static const UrlCharacterSet& alphanumerics(); // A-Z, a-z, 0-9 only

    bool contains(char c) const;
    UrlCharacterSet removing(std::string_view asciiCharacters) const;

private:
    std::bitset<128> m_allowed;
};

std::string percentEncode(std::string_view text, const UrlCharacterSet& allowed);
// The text that percent escapes stand for ("%C3%A9" gives "é"); nullopt when a "%" is not
// followed by two hexadecimal digits or the bytes are not valid UTF-8. "+" stays "+".
std::optional<std::string> percentDecode(std::string_view text);

class Url {
public:
    using QueryItem = std::pair<std::string, std::optional<std::string>>;

    // An empty URL, to be built with the setters; its absoluteString() is "" until it has a
    // scheme and a host.
    Url() = default;

    // nullopt unless `text` is an absolute URL with "//" after its scheme and a host (only a
    // file URL may go without), written entirely in ASCII with well-formed percent escapes and
    // no spaces. The user and password are split at the first ":" of the user information, so
    // "https://:pw@host/" has the empty user.
    static std::optional<Url> parse(std::string_view text);

    // `reference` (absolute, or relative such as "../a?b" or "//host/x") resolved against this
    // URL as a browser resolves a link or a redirect's Location; nullopt when the result is not
    // a valid URL.
    std::optional<Url> resolve(std::string_view reference) const;

    std::string absoluteString() const;

    const std::string& scheme() const { return m_scheme; }
    const std::optional<std::string>& user() const { return m_user; }
    const std::optional<std::string>& password() const { return m_password; }
    const std::string& host() const { return m_host; }
    std::optional<int> port() const { return m_port; }
    const std::string& path() const { return m_path; }
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }

    // The query's "name=value" pairs in order, decoded; a pair without "=" has no value. An item
    // whose escapes do not decode is kept as written.
    std::vector<QueryItem> queryItems() const;

    // The setters take percent-encoded text and return false, changing nothing, when it cannot
    // stand in that part (a space, a non-ASCII byte, a malformed escape, a bad host or scheme,
    // a host followed by a port, a path not starting with "/", a port outside 0-65535) or when
    // the URL it makes would not parse. nullopt removes the part. What is set is what parsing
    // the URL's text reads back: the scheme is lower-cased, an empty path becomes "/", a path's
    // "." and ".." segments are removed ("/a/../b" is "/b"), a password given to a URL without
    // a user gives it the empty user (":pw@host"), and removing the user removes the password.
    bool setScheme(std::string_view);
    bool setUser(std::optional<std::string_view>);
    bool setPassword(std::optional<std::string_view>);
    bool setHost(std::string_view);
    bool setPort(std::optional<int>);
    bool setPath(std::string_view);
    bool setQuery(std::optional<std::string_view>);
    bool setFragment(std::optional<std::string_view>);
    // Replaces the query with the items, each name and value percent-encoded (also "&", "=",
    // "+" and "#", so that they survive as data); no items removes the query.
    void setQueryItems(const std::vector<QueryItem>&);

    bool operator==(const Url&) const = default;

private:
    // Takes `changed` when its text, if it has any yet, parses back to it; false otherwise.
    bool adoptIfReadsBack(Url changed);

    std::string m_scheme;
    std::optional<std::string> m_user;
    std::optional<std::string> m_password;
    std::string m_host;
    std::optional<int> m_port;
    std::string m_path { "/" };
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

} // namespace platform
