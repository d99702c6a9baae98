#include "platform/foundation/Url.h"

#include "platform/foundation/AsciiCase.h"

#include <curl/curl.h>
#include <unicode/utf8.h>

#include <cctype>
#include <charconv>
#include <new>
#include <tuple>

namespace platform {

namespace {

constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr std::string_view kSubDelims = "!$&'()*+,;=";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// Whether `text` may stand in a URL part as written: ASCII characters of `allowed`, and "%"
// only as the start of an escape of two hexadecimal digits.
bool isEncodedIn(std::string_view text, const UrlCharacterSet& allowed)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!allowed.contains(c))
            return false;
    }
    return true;
}

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// A URL reference split as RFC 3986 (appendix B) splits it; absent parts are nullopt.
struct Reference {
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    static Reference split(std::string_view text)
    {
        Reference r;
        if (auto hash = text.find('#'); hash != std::string_view::npos) {
            r.fragment = std::string(text.substr(hash + 1));
            text = text.substr(0, hash);
        }
        if (auto question = text.find('?'); question != std::string_view::npos) {
            r.query = std::string(text.substr(question + 1));
            text = text.substr(0, question);
        }
        // A scheme is letters, digits, "+", "-" and "." before the first ":", starting with a
        // letter; "./a:b" has none.
        if (auto colon = text.find(':'); colon != std::string_view::npos && colon > 0) {
            std::string_view candidate = text.substr(0, colon);
            bool valid = std::isalpha(static_cast<unsigned char>(candidate[0]));
            for (char c : candidate)
                valid = valid
                    && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
            if (valid) {
                r.scheme = std::string(candidate);
                text = text.substr(colon + 1);
            }
        }
        if (text.starts_with("//")) {
            text = text.substr(2);
            auto slash = text.find('/');
            r.authority = std::string(text.substr(0, slash));
            text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
        }
        r.path = std::string(text);
        return r;
    }

    std::string join() const
    {
        std::string text;
        if (scheme)
            text += *scheme + ":";
        if (authority)
            text += "//" + *authority;
        text += path;
        if (query)
            text += "?" + *query;
        if (fragment)
            text += "#" + *fragment;
        return text;
    }
};

// RFC 3986, 5.2.4: "/a/b/../c/./d" gives "/a/c/d".
std::string removeDotSegments(std::string_view input)
{
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            auto last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            auto next = input.find('/', input.front() == '/' ? 1 : 0);
            std::string_view segment = input.substr(0, next);
            output += segment;
            input.remove_prefix(segment.size());
        }
    }
    return output;
}

// Every character a URL may hold outside an escape; the split parts are checked further.
const UrlCharacterSet& urlCharacters()
{
    static const UrlCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims) + ":/?#[]@");
    return set;
}

// The characters of a user name outside escapes.
const UrlCharacterSet& userCharacters()
{
    static const UrlCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims));
    return set;
}

// A password may also hold ":": the user information is split at its first one.
const UrlCharacterSet& passwordCharacters()
{
    static const UrlCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims) + ":");
    return set;
}

// A libcurl URL handle for one parse.
class CurlUrl {
public:
    CurlUrl()
        : m_handle(curl_url())
    {
        if (!m_handle)
            throw std::bad_alloc();
    }
    ~CurlUrl() { curl_url_cleanup(m_handle); }
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;
    CURLU* get() const { return m_handle; }

private:
    CURLU* m_handle;
};

// The part of the URL that libcurl names `part`, or nullopt when there is none.
std::optional<std::string> curlPart(CURLU* handle, CURLUPart part)
{
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, 0) != CURLUE_OK || !value)
        return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

// The user and password of an authority ("user:pw@host:port") as written, split at the first
// ":": "@host" has an empty user and no password, ":pw@host" an empty user. libcurl reads some
// schemes' user as "name;options" and drops the options, which would not survive a round trip.
std::pair<std::optional<std::string>, std::optional<std::string>> userInfoAsWritten(std::string_view authority)
{
    auto at = authority.rfind('@');
    if (at == std::string_view::npos)
        return {};
    std::string_view info = authority.substr(0, at);
    auto colon = info.find(':');
    if (colon == std::string_view::npos)
        return { std::string(info), std::nullopt };
    return { std::string(info.substr(0, colon)), std::string(info.substr(colon + 1)) };
}

// The host of an authority ("user:pw@host:port"), as written: after the last "@", up to the
// port's ":" (an IPv6 literal keeps its brackets and the colons inside them).
std::string hostAsWritten(std::string_view authority)
{
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        return std::string(authority.substr(0, close == std::string_view::npos ? close : close + 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

// The path libcurl has parsed, with its "." and ".." segments removed; an empty one reads as "/".
std::string parsedPath(CURLU* handle)
{
    auto path = curlPart(handle, CURLUPART_PATH).value_or("/");
    return path.empty() ? "/" : path;
}

} // namespace

// ---- UrlCharacterSet

UrlCharacterSet::UrlCharacterSet(std::string_view asciiCharacters)
{
    for (char c : asciiCharacters) {
        if (static_cast<unsigned char>(c) < 128)
            m_allowed.set(static_cast<unsigned char>(c));
    }
}

const UrlCharacterSet& UrlCharacterSet::queryAllowed()
{
    static const UrlCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims) + ":@/?");
    return set;
}

const UrlCharacterSet& UrlCharacterSet::fragmentAllowed()
{
    return queryAllowed();
}

const UrlCharacterSet& UrlCharacterSet::pathAllowed()
{
    static const UrlCharacterSet set(std::string(kUnreserved) + "!$&'()*+,=" + ":@/");
    return set;
}

const UrlCharacterSet& UrlCharacterSet::hostAllowed()
{
    static const UrlCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims) + ":[]");
    return set;
}

const UrlCharacterSet& UrlCharacterSet::alphanumerics()
{
    static const UrlCharacterSet set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    return set;
}

bool UrlCharacterSet::contains(char c) const
{
    auto byte = static_cast<unsigned char>(c);
    return byte < 128 && m_allowed.test(byte);
}

UrlCharacterSet UrlCharacterSet::removing(std::string_view asciiCharacters) const
{
    UrlCharacterSet copy = *this;
    for (char c : asciiCharacters) {
        if (static_cast<unsigned char>(c) < 128)
            copy.m_allowed.reset(static_cast<unsigned char>(c));
    }
    return copy;
}

std::string percentEncode(std::string_view text, const UrlCharacterSet& allowed)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (allowed.contains(c)) {
            out.push_back(c);
            continue;
        }
        auto byte = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
            return std::nullopt;
        out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 2;
    }
    // Escapes may spell any bytes; text that is not UTF-8 would break whoever shows or sends it.
    if (!isValidUtf8(out))
        return std::nullopt;
    return out;
}

// ---- Url

std::optional<Url> Url::parse(std::string_view text)
{
    // libcurl is more forgiving than the URL grammar (raw UTF-8, a second "#", "%zz"), and what
    // it lets through would be sent on as it is; such text is refused here first.
    if (!isEncodedIn(text, urlCharacters()))
        return std::nullopt;
    Reference parts = Reference::split(text);
    if (!parts.scheme || !parts.authority)
        return std::nullopt;
    auto outsideAuthority = [](const std::optional<std::string>& part) {
        return part && part->find_first_of("[]") != std::string::npos;
    };
    if (outsideAuthority(parts.path) || outsideAuthority(parts.query) || outsideAuthority(parts.fragment)
        || (parts.fragment && parts.fragment->find('#') != std::string::npos))
        return std::nullopt;

    // libcurl checks the host and port, lower-cases the scheme and removes dot segments. Parts
    // are read back as written: libcurl keeps the case of escapes when it parses a whole URL
    // (it lower-cases them when a part is set alone, which is why Url keeps its own parts).
    CurlUrl handle;
    std::string copy(text);
    if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    Url url;
    url.m_scheme = curlPart(handle.get(), CURLUPART_SCHEME).value_or("");
    std::tie(url.m_user, url.m_password) = userInfoAsWritten(*parts.authority);
    if ((url.m_user && !isEncodedIn(*url.m_user, userCharacters()))
        || (url.m_password && !isEncodedIn(*url.m_password, passwordCharacters())))
        return std::nullopt;
    // The host as written: libcurl decodes escapes in it (even into bytes that are no UTF-8),
    // rewrites numeric forms ("0x7f.1") and drops an IPv6 zone, none of which would survive a
    // round trip. It has checked the host above; its own text is kept.
    url.m_host = hostAsWritten(*parts.authority);
    // Only a file URL goes without a host. libcurl takes "http:///x" as the host "x", a reading
    // of a malformed URL that nobody wrote.
    if (url.m_host.empty() && url.m_scheme != "file")
        return std::nullopt;
    if (auto port = curlPart(handle.get(), CURLUPART_PORT)) {
        int value = 0;
        if (std::from_chars(port->data(), port->data() + port->size(), value).ec != std::errc())
            return std::nullopt;
        url.m_port = value;
    }
    url.m_path = parsedPath(handle.get());
    // libcurl forgets an empty query or fragment ("a?#"); the split keeps what was written.
    url.m_query
        = parts.query ? curlPart(handle.get(), CURLUPART_QUERY).value_or("") : std::optional<std::string>();
    url.m_fragment = parts.fragment ? curlPart(handle.get(), CURLUPART_FRAGMENT).value_or("")
                                    : std::optional<std::string>();
    return url;
}

std::optional<Url> Url::resolve(std::string_view reference) const
{
    // RFC 3986, 5.2.2, done here rather than by libcurl, which gets a few of the cases wrong
    // (an empty reference, a fragment alone).
    Reference base = Reference::split(absoluteString());
    Reference r = Reference::split(reference);
    Reference target;
    if (r.scheme) {
        target = r;
        target.path = removeDotSegments(r.path);
    } else {
        if (r.authority) {
            target.authority = r.authority;
            target.path = removeDotSegments(r.path);
            target.query = r.query;
        } else {
            if (r.path.empty()) {
                target.path = base.path;
                target.query = r.query ? r.query : base.query;
            } else {
                if (r.path.front() == '/') {
                    target.path = removeDotSegments(r.path);
                } else {
                    std::string merged = base.authority && base.path.empty()
                        ? "/" + r.path
                        : base.path.substr(0, base.path.rfind('/') + 1) + r.path;
                    target.path = removeDotSegments(merged);
                }
                target.query = r.query;
            }
            target.authority = base.authority;
        }
        target.scheme = base.scheme;
    }
    target.fragment = r.fragment;
    return parse(target.join());
}

std::string Url::absoluteString() const
{
    // A file URL has no host ("file:///etc/hosts"); any other needs one.
    if (m_scheme.empty() || (m_host.empty() && m_scheme != "file"))
        return {};
    std::string text = m_scheme + "://";
    if (m_user || m_password) {
        text += m_user.value_or("");
        if (m_password)
            text += ":" + *m_password;
        text += "@";
    }
    text += m_host;
    if (m_port)
        text += ":" + std::to_string(*m_port);
    text += m_path;
    if (m_query)
        text += "?" + *m_query;
    if (m_fragment)
        text += "#" + *m_fragment;
    return text;
}

std::vector<Url::QueryItem> Url::queryItems() const
{
    std::vector<QueryItem> items;
    if (!m_query || m_query->empty())
        return items;
    auto decoded = [](std::string_view part) { return percentDecode(part).value_or(std::string(part)); };
    std::string_view rest = *m_query;
    while (true) {
        auto amp = rest.find('&');
        std::string_view item = rest.substr(0, amp);
        auto equals = item.find('=');
        if (equals == std::string_view::npos)
            items.emplace_back(decoded(item), std::nullopt);
        else
            items.emplace_back(decoded(item.substr(0, equals)), decoded(item.substr(equals + 1)));
        if (amp == std::string_view::npos)
            break;
        rest = rest.substr(amp + 1);
    }
    return items;
}

bool Url::setScheme(std::string_view scheme)
{
    Reference parts = Reference::split(std::string(scheme) + ":");
    if (!parts.scheme || *parts.scheme != scheme)
        return false;
    Url changed = *this;
    changed.m_scheme = asciiLowercase(scheme);
    return adoptIfReadsBack(std::move(changed));
}

bool Url::setUser(std::optional<std::string_view> user)
{
    if (user && !isEncodedIn(*user, userCharacters()))
        return false;
    Url changed = *this;
    changed.m_user = user ? std::optional<std::string>(*user) : std::nullopt;
    // Without a user there is no user information at all: a password alone would read back
    // with an empty user.
    if (!user)
        changed.m_password.reset();
    return adoptIfReadsBack(std::move(changed));
}

bool Url::setPassword(std::optional<std::string_view> password)
{
    if (password && !isEncodedIn(*password, passwordCharacters()))
        return false;
    Url changed = *this;
    changed.m_password = password ? std::optional<std::string>(*password) : std::nullopt;
    // ":pw@host" has an empty user, and that is how it reads back.
    if (password && !changed.m_user)
        changed.m_user = std::string();
    return adoptIfReadsBack(std::move(changed));
}

bool Url::setHost(std::string_view host)
{
    // Only the host: a ":" after it would start a port, and "b:" would leave "b::443".
    if (host.empty() || !isEncodedIn(host, UrlCharacterSet::hostAllowed()) || hostAsWritten(host) != host)
        return false;
    // libcurl knows what a host name and an IP literal may look like.
    CurlUrl handle;
    std::string probe = "http://" + std::string(host) + "/";
    if (curl_url_set(handle.get(), CURLUPART_URL, probe.c_str(), 0) != CURLUE_OK)
        return false;
    Url changed = *this;
    changed.m_host = std::string(host);
    return adoptIfReadsBack(std::move(changed));
}

bool Url::setPort(std::optional<int> port)
{
    if (port && (*port < 0 || *port > 65535))
        return false;
    Url changed = *this;
    changed.m_port = port;
    return adoptIfReadsBack(std::move(changed));
}

bool Url::setPath(std::string_view path)
{
    if (path.empty())
        path = "/";
    // ";" is left out of pathAllowed() so that encoding escapes it, yet it may stand in a path.
    static const UrlCharacterSet allowed(std::string(kUnreserved) + std::string(kSubDelims) + ":@/");
    if (path.front() != '/' || !isEncodedIn(path, allowed))
        return false;
    // The dot segments go as they go when the URL is parsed ("/a/../b" is "/b"), by the same
    // parser, so that the path set is the path read back.
    CurlUrl handle;
    std::string probe = "http://h" + std::string(path);
    if (curl_url_set(handle.get(), CURLUPART_URL, probe.c_str(), 0) != CURLUE_OK)
        return false;
    Url changed = *this;
    changed.m_path = parsedPath(handle.get());
    return adoptIfReadsBack(std::move(changed));
}

bool Url::setQuery(std::optional<std::string_view> query)
{
    if (query && !isEncodedIn(*query, UrlCharacterSet::queryAllowed()))
        return false;
    Url changed = *this;
    changed.m_query = query ? std::optional<std::string>(*query) : std::nullopt;
    return adoptIfReadsBack(std::move(changed));
}

bool Url::setFragment(std::optional<std::string_view> fragment)
{
    if (fragment && !isEncodedIn(*fragment, UrlCharacterSet::fragmentAllowed()))
        return false;
    Url changed = *this;
    changed.m_fragment = fragment ? std::optional<std::string>(*fragment) : std::nullopt;
    return adoptIfReadsBack(std::move(changed));
}

bool Url::adoptIfReadsBack(Url changed)
{
    // Each part is checked alone above; together they must still make a URL that parses as
    // itself ("file://example.com/" does not parse, nor does a scheme longer than libcurl takes).
    // A URL still without its scheme or host has no text to check yet.
    if (auto text = changed.absoluteString(); !text.empty()) {
        auto again = parse(text);
        if (!again || *again != changed)
            return false;
    }
    *this = std::move(changed);
    return true;
}

void Url::setQueryItems(const std::vector<QueryItem>& items)
{
    if (items.empty()) {
        m_query.reset();
        return;
    }
    static const UrlCharacterSet allowed = UrlCharacterSet::queryAllowed().removing("&=+#");
    std::string query;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            query += '&';
        query += percentEncode(items[i].first, allowed);
        if (items[i].second)
            query += '=' + percentEncode(*items[i].second, allowed);
    }
    m_query = std::move(query);
}

} // namespace platform
