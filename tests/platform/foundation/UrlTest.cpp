#include "support/PlatformTest.h"

#include "platform/foundation/Url.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using platform::Url;
using platform::UrlCharacterSet;

class UrlTest : public PlatformTest { };

TEST_F(UrlTest, ParsesComponents)
{
    struct Case {
        const char* text;
        const char* absolute;
        const char* scheme;
        std::optional<std::string> user;
        std::optional<std::string> password;
        const char* host;
        std::optional<int> port;
        const char* path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    const Case cases[] = {
        { "HTTP://User:Pw@Example.COM:8080/a/b?x=1&y#frag", "http://User:Pw@Example.COM:8080/a/b?x=1&y#frag",
            "http", "User", "Pw", "Example.COM", 8080, "/a/b", "x=1&y", "frag" },
        { "https://example.com", "https://example.com/", "https", std::nullopt, std::nullopt, "example.com",
            std::nullopt, "/", std::nullopt, std::nullopt },
        { "http://[::1]:80/x", "http://[::1]:80/x", "http", std::nullopt, std::nullopt, "[::1]", 80, "/x",
            std::nullopt, std::nullopt },
        { "tavo://ride/123?id=7", "tavo://ride/123?id=7", "tavo", std::nullopt, std::nullopt, "ride",
            std::nullopt, "/123", "id=7", std::nullopt },
        { "https://example.com/a%20b?q=%C3%A9#%F0%9F%9A%95",
            "https://example.com/a%20b?q=%C3%A9#%F0%9F%9A%95", "https", std::nullopt, std::nullopt,
            "example.com", std::nullopt, "/a%20b", "q=%C3%A9", "%F0%9F%9A%95" },
        { "https://a.example/./b/../c?x/?y", "https://a.example/c?x/?y", "https", std::nullopt, std::nullopt,
            "a.example", std::nullopt, "/c", "x/?y", std::nullopt },
        { "file:///etc/hosts", "file:///etc/hosts", "file", std::nullopt, std::nullopt, "", std::nullopt,
            "/etc/hosts", std::nullopt, std::nullopt },
        { "https://a.example?#", "https://a.example/?#", "https", std::nullopt, std::nullopt, "a.example",
            std::nullopt, "/", "", "" },
        { "https://a.example/p;v=1", "https://a.example/p;v=1", "https", std::nullopt, std::nullopt,
            "a.example", std::nullopt, "/p;v=1", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.absolute);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
    }
}

TEST_F(UrlTest, HostPathAndQueryRoundTripAsWritten)
{
    struct Case {
        const char* text;
        const char* host;
        const char* path;
        std::optional<std::string> query;
    };
    const Case cases[] = {
        { "http://ex%41mple.com/", "ex%41mple.com", "/", std::nullopt },
        { "http://%ff.com/a", "%ff.com", "/a", std::nullopt }, // Would decode to a byte that is no UTF-8.
        { "http://%C3%A9t%C3%A9.example/", "%C3%A9t%C3%A9.example", "/", std::nullopt },
        { "http://u:p@h%2e.com:81/x%2Fy?q=%41%2B", "h%2e.com", "/x%2Fy", "q=%41%2B" },
        { "http://0x7f.1/", "0x7f.1", "/", std::nullopt },
        { "http://[fe80::1%25eth0]:8080/", "[fe80::1%25eth0]", "/", std::nullopt },
        { "http://[::1]/p?a=b&c", "[::1]", "/p", "a=b&c" },
        { "http://127.0.0.1:9/%7Euser?%26=%3D", "127.0.0.1", "/%7Euser", "%26=%3D" },
        { "https://Example.COM/A?B", "Example.COM", "/A", "B" },
        { "t://1/", "1", "/", std::nullopt }, // Not rewritten as "0.0.0.1".
        { "imap://u;auth=x:p;q@h/", "h", "/", std::nullopt }, // The user keeps its ";auth=x".
        { "https://:@ex%e2mple.com/", "ex%e2mple.com", "/", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->absoluteString(), c.text);
        auto again = Url::parse(url->absoluteString());
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *url);

        Url built;
        ASSERT_TRUE(built.setScheme(url->scheme()));
        ASSERT_TRUE(built.setHost(url->host()));
        ASSERT_TRUE(built.setPort(url->port()));
        ASSERT_TRUE(built.setUser(url->user()));
        ASSERT_TRUE(built.setPassword(url->password()));
        ASSERT_TRUE(built.setPath(url->path()));
        ASSERT_TRUE(built.setQuery(url->query()));
        EXPECT_EQ(built, *url);
    }
}

TEST_F(UrlTest, ReadsUserInformationAsWritten)
{
    struct Case {
        const char* text;
        std::optional<std::string> user;
        std::optional<std::string> password;
    };
    const Case cases[] = {
        { "https://h/", std::nullopt, std::nullopt },
        { "https://@h/", "", std::nullopt },
        { "https://:@h/", "", "" },
        { "https://:pw@h/", "", "pw" },
        { "https://u:@h/", "u", "" },
        { "https://u:p:q@h/", "u", "p:q" },
        { "imap://u;auth=x@h/", "u;auth=x", std::nullopt },
        { "https://u%40x:p%3A@h/", "u%40x", "p%3A" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->absoluteString(), c.text);
    }
}

TEST_F(UrlTest, RejectsMalformedUrls)
{
    const char* rejected[] = {
        "",
        "example.com/path", // no scheme
        "/relative/path",
        "mailto:rider@example.com", // not hierarchical
        "http://", // no host
        "http:///x",
        "tavo:///x",
        "https://user@/x",
        "https://:443/x",
        "https://exa mple.com/",
        "https://example.com/a b",
        " https://example.com/",
        "https://example.com/ü", // raw non-ASCII: must be percent-encoded
        "https://zürich.ch/",
        "https://example.com/%zz",
        "https://example.com/%4",
        "https://example.com/100%",
        "https://example.com:99999/",
        "https://example.com:port/",
        "https://example.com/a#b#c",
        "https://example.com/<x>",
        "https://example.com/[x]",
        "https://[::1/",
        "https://example.com/\n",
        "https://[::1]@example.com/", // brackets belong to an IP literal, not to a user
        "https://a@b@example.com/",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Url::parse(text), std::nullopt);
    }
}

TEST_F(UrlTest, ResolvesReferencesAsRfc3986Does)
{
    // RFC 3986, 5.4: normal and abnormal examples against its base.
    auto base = Url::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        { "g", "http://a/b/c/g" },
        { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" },
        { "//g", "http://g/" },
        { "?y", "http://a/b/c/d;p?y" },
        { "g?y", "http://a/b/c/g?y" },
        { "#s", "http://a/b/c/d;p?q#s" },
        { "g#s", "http://a/b/c/g#s" },
        { "g?y#s", "http://a/b/c/g?y#s" },
        { ";x", "http://a/b/c/;x" },
        { "g;x?y#s", "http://a/b/c/g;x?y#s" },
        { "", "http://a/b/c/d;p?q" },
        { ".", "http://a/b/c/" },
        { "..", "http://a/b/" },
        { "../g", "http://a/b/g" },
        { "../..", "http://a/" },
        { "../../g", "http://a/g" },
        { "../../../g", "http://a/g" },
        { "/./g", "http://a/g" },
        { "/../g", "http://a/g" },
        { "g.", "http://a/b/c/g." },
        { "..g", "http://a/b/c/..g" },
        { "./../g", "http://a/b/g" },
        { "g/../h", "http://a/b/c/h" },
        { "g;x=1/../y", "http://a/b/c/y" },
        { "https://other.example/z?k", "https://other.example/z?k" },
        { "HTTPS://Other.example:8443", "https://Other.example:8443/" },
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference);
        auto resolved = base->resolve(reference);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->absoluteString(), expected);
    }
}

TEST_F(UrlTest, ResolvingKeepsTheBaseAuthorityAndRejectsBadReferences)
{
    auto base = Url::parse("https://rider:secret@dispatch.example:8443/v1/ping?x=1");
    ASSERT_TRUE(base);
    EXPECT_EQ(
        base->resolve("/v2/ping")->absoluteString(), "https://rider:secret@dispatch.example:8443/v2/ping");
    EXPECT_EQ(base->resolve("//cdn.example/a")->absoluteString(), "https://cdn.example/a");
    for (const char* bad : { "a b", "/ü", "%zz", "mailto:x@example.com", "//", "http://exa mple/" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(base->resolve(bad), std::nullopt);
    }
}

TEST_F(UrlTest, BuildsFromComponents)
{
    Url url;
    EXPECT_EQ(url.absoluteString(), "");
    EXPECT_TRUE(url.setScheme("https"));
    EXPECT_TRUE(url.setHost("example.com"));
    EXPECT_EQ(url.absoluteString(), "https://example.com/");
    EXPECT_TRUE(url.setPort(8443));
    EXPECT_TRUE(url.setPath("/v1/a%20b"));
    EXPECT_TRUE(url.setQuery("a=1"));
    EXPECT_TRUE(url.setFragment("top"));
    EXPECT_TRUE(url.setUser("ann"));
    EXPECT_EQ(url.absoluteString(), "https://ann@example.com:8443/v1/a%20b?a=1#top");

    EXPECT_TRUE(url.setPort(std::nullopt));
    EXPECT_TRUE(url.setQuery(std::nullopt));
    EXPECT_TRUE(url.setFragment(std::nullopt));
    EXPECT_TRUE(url.setUser(std::nullopt));
    EXPECT_EQ(url.absoluteString(), "https://example.com/v1/a%20b");
    EXPECT_EQ(Url::parse(url.absoluteString()), url);
}

TEST_F(UrlTest, SettersRefuseWhatCannotStandInThePart)
{
    auto url = *Url::parse("https://example.com/a?b#c");
    const std::string before = url.absoluteString();
    EXPECT_FALSE(url.setScheme("ht tp"));
    EXPECT_FALSE(url.setScheme("1http"));
    EXPECT_FALSE(url.setScheme(""));
    EXPECT_FALSE(url.setHost("exa mple.com"));
    EXPECT_FALSE(url.setHost(""));
    EXPECT_FALSE(url.setHost("zürich.ch"));
    EXPECT_FALSE(url.setPort(65536));
    EXPECT_FALSE(url.setPort(-1));
    EXPECT_FALSE(url.setPath("relative"));
    EXPECT_FALSE(url.setPath("/a b"));
    EXPECT_FALSE(url.setPath("/é"));
    EXPECT_FALSE(url.setQuery("a b"));
    EXPECT_FALSE(url.setQuery("x=%zz"));
    EXPECT_FALSE(url.setFragment("a#b"));
    EXPECT_FALSE(url.setUser("a@b"));
    EXPECT_FALSE(url.setPassword("[x]"));
    // A host alone: what follows a ":" would be read as its port.
    EXPECT_FALSE(url.setHost("b:"));
    EXPECT_FALSE(url.setHost("b:80"));
    EXPECT_FALSE(url.setHost("[::1]:80"));
    EXPECT_FALSE(url.setHost("[::1]x"));
    EXPECT_FALSE(url.setHost("::1"));
    // Parts that stand alone but make a URL that does not parse with the rest.
    EXPECT_FALSE(url.setScheme("file")); // a file URL names no other host
    EXPECT_FALSE(url.setScheme(std::string(64, 'x')));
    EXPECT_EQ(url.absoluteString(), before);

    auto file = *Url::parse("file:///etc/hosts");
    EXPECT_FALSE(file.setHost("example.com"));
    EXPECT_FALSE(file.setPort(80));
    EXPECT_EQ(file.absoluteString(), "file:///etc/hosts");
}

TEST_F(UrlTest, SettersNormaliseAsParsingDoes)
{
    struct Case {
        const char* name;
        std::function<bool(Url&)> set;
        const char* absolute;
    };
    const Case cases[] = {
        { "dot segments", [](Url& u) { return u.setPath("/a/../b"); }, "https://h.example/b?q#f" },
        { "dot segments at the end", [](Url& u) { return u.setPath("/a/b/.."); }, "https://h.example/a/?q#f" },
        { "dot segments above the root", [](Url& u) { return u.setPath("/../../x/./y"); },
            "https://h.example/x/y?q#f" },
        { "empty segments kept", [](Url& u) { return u.setPath("//a//./b"); }, "https://h.example//a//b?q#f" },
        { "escaped dots are no segments", [](Url& u) { return u.setPath("/a/%2e%2e/b"); },
            "https://h.example/a/%2e%2e/b?q#f" },
        { "upper-case scheme", [](Url& u) { return u.setScheme("HTTP"); }, "http://h.example/a/b?q#f" },
        { "numeric host", [](Url& u) { return u.setHost("1"); }, "https://1/a/b?q#f" },
        { "IPv6 host", [](Url& u) { return u.setHost("[::1]"); }, "https://[::1]/a/b?q#f" },
        { "empty user", [](Url& u) { return u.setUser(""); }, "https://@h.example/a/b?q#f" },
        { "empty password", [](Url& u) { return u.setPassword(""); }, "https://:@h.example/a/b?q#f" },
        { "password without user", [](Url& u) { return u.setPassword("pw"); }, "https://:pw@h.example/a/b?q#f" },
        { "user then password", [](Url& u) { return u.setUser("ann") && u.setPassword("pw"); },
            "https://ann:pw@h.example/a/b?q#f" },
        { "password then user", [](Url& u) { return u.setPassword("pw") && u.setUser("ann"); },
            "https://ann:pw@h.example/a/b?q#f" },
        { "password with a colon", [](Url& u) { return u.setUser("ann") && u.setPassword("p:q"); },
            "https://ann:p:q@h.example/a/b?q#f" },
        { "removing the user removes the password",
            [](Url& u) { return u.setPassword("pw") && u.setUser(std::nullopt); }, "https://h.example/a/b?q#f" },
        { "removing the password keeps the user",
            [](Url& u) { return u.setPassword("pw") && u.setPassword(std::nullopt); },
            "https://@h.example/a/b?q#f" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = *Url::parse("https://h.example/a/b?q#f");
        ASSERT_TRUE(c.set(url));
        EXPECT_EQ(url.absoluteString(), c.absolute);
        EXPECT_EQ(Url::parse(url.absoluteString()), url);
    }
}

TEST_F(UrlTest, ComponentsSetBeforeTheHostAreCheckedWhenItComes)
{
    Url url;
    EXPECT_TRUE(url.setPath("/a/./b/../c"));
    EXPECT_EQ(url.path(), "/a/c");
    EXPECT_TRUE(url.setScheme("file"));
    EXPECT_EQ(url.absoluteString(), "file:///a/c");
    EXPECT_FALSE(url.setHost("example.com"));
    EXPECT_TRUE(url.setScheme("https"));
    EXPECT_EQ(url.absoluteString(), "");
    EXPECT_TRUE(url.setHost("example.com"));
    EXPECT_EQ(url.absoluteString(), "https://example.com/a/c");
}

TEST_F(UrlTest, CopiesAreIndependent)
{
    auto original = *Url::parse("https://example.com/a");
    Url copy = original;
    ASSERT_TRUE(copy.setPath("/b"));
    EXPECT_EQ(original.absoluteString(), "https://example.com/a");
    EXPECT_EQ(copy.absoluteString(), "https://example.com/b");
    original = copy;
    EXPECT_EQ(original.absoluteString(), "https://example.com/b");
}

TEST_F(UrlTest, ReadsQueryItems)
{
    auto url = Url::parse("https://x.example/p?a=1&b=&c&d=%C3%A9&e=x%3Dy&&g=1+2");
    ASSERT_TRUE(url);
    const std::vector<Url::QueryItem> expected = {
        { "a", "1" },
        { "b", "" },
        { "c", std::nullopt },
        { "d", "é" },
        { "e", "x=y" },
        { "", std::nullopt },
        { "g", "1+2" },
    };
    EXPECT_EQ(url->queryItems(), expected);
    EXPECT_TRUE(Url::parse("https://x.example/p")->queryItems().empty());
    EXPECT_TRUE(Url::parse("https://x.example/p?")->queryItems().empty());
    // An escape that spells no UTF-8 is kept as written rather than lost.
    EXPECT_EQ(Url::parse("https://x.example/?n=%FF")->queryItems(),
        (std::vector<Url::QueryItem> { { "n", "%FF" } }));
}

TEST_F(UrlTest, WritesQueryItemsEncoded)
{
    auto url = *Url::parse("https://x.example/search?old=1#frag");
    const std::vector<Url::QueryItem> items = {
        { "q", "São Paulo & 🚕" },
        { "sum", "1+1=2" },
        { "flag", std::nullopt },
        { "path", "/a?b#c" },
    };
    url.setQueryItems(items);
    EXPECT_EQ(url.absoluteString(),
        "https://x.example/search?q=S%C3%A3o%20Paulo%20%26%20%F0%9F%9A%95&sum=1%2B1%3D2&flag&path=/"
        "a?b%23c#frag");
    EXPECT_EQ(url.queryItems(), items);

    url.setQueryItems({});
    EXPECT_EQ(url.query(), std::nullopt);
    EXPECT_EQ(url.absoluteString(), "https://x.example/search#frag");
}

TEST_F(UrlTest, PercentEncodesWithEachAllowedSet)
{
    struct Case {
        const UrlCharacterSet* allowed;
        const char* text;
        const char* encoded;
    };
    const std::string text = "a b;c/d?e&f=g#h@i:[j]~é";
    const Case cases[] = {
        { &UrlCharacterSet::queryAllowed(), "", "a%20b;c/d?e&f=g%23h@i:%5Bj%5D~%C3%A9" },
        { &UrlCharacterSet::fragmentAllowed(), "", "a%20b;c/d?e&f=g%23h@i:%5Bj%5D~%C3%A9" },
        { &UrlCharacterSet::pathAllowed(), "", "a%20b%3Bc/d%3Fe&f=g%23h@i:%5Bj%5D~%C3%A9" },
        { &UrlCharacterSet::hostAllowed(), "", "a%20b;c%2Fd%3Fe&f=g%23h%40i:[j]~%C3%A9" },
        { &UrlCharacterSet::alphanumerics(), "", "a%20b%3Bc%2Fd%3Fe%26f%3Dg%23h%40i%3A%5Bj%5D%7E%C3%A9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(platform::percentEncode(text, *c.allowed), c.encoded);
        EXPECT_EQ(platform::percentDecode(c.encoded), text);
    }
    EXPECT_EQ(platform::percentEncode("🚕%", UrlCharacterSet::queryAllowed()), "%F0%9F%9A%95%25");
    EXPECT_EQ(platform::percentEncode("a&b=c", UrlCharacterSet::queryAllowed().removing("&=")), "a%26b%3Dc");
    EXPECT_EQ(platform::percentEncode("", UrlCharacterSet::alphanumerics()), "");
    EXPECT_EQ(platform::percentEncode(std::string("a\0b", 3), UrlCharacterSet::alphanumerics()), "a%00b");
}

TEST_F(UrlTest, PercentDecodesOnlyWellFormedText)
{
    EXPECT_EQ(platform::percentDecode("%c3%a9%20x+y"), "é x+y");
    EXPECT_EQ(platform::percentDecode(""), "");
    EXPECT_EQ(platform::percentDecode("plain"), "plain");
    for (const char* bad : { "%", "%4", "abc%", "%zz", "%4g", "%FF", "%C3", "%C3%28" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(platform::percentDecode(bad), std::nullopt);
    }
}
