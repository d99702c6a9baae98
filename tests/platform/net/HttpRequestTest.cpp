/*
 * Checks the request value and its header list with no network involved. Headers are an ordered
 * sequence of pairs whose names match in any letter case. A lookup takes the first match, while
 * setting and removing a header act on all of its matches, so one call settles a list with
 * repeated names.
 */
#include "support/PlatformTest.h"

#include "platform/net/HttpRequest.h"

using namespace tavo::test;
using platform::HttpHeaders;
using platform::HttpRequest;

class HttpRequestTest : public PlatformTest { };

TEST_F(HttpRequestTest, DefaultsToAGetWithAFortyFiveSecondTimeOut)
{
    HttpRequest request;
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeout, 45s);
    EXPECT_TRUE(request.headers.empty());
}

TEST_F(HttpRequestTest, HeaderLookupIgnoresCaseAndTakesTheFirst)
{
    HttpHeaders headers { { "Content-Type", "text/plain" }, { "x-token", "a" }, { "X-Token", "b" } };
    EXPECT_EQ(platform::httpHeaderValue(headers, "content-type"), "text/plain");
    EXPECT_EQ(platform::httpHeaderValue(headers, "X-TOKEN"), "a");
    EXPECT_FALSE(platform::httpHeaderValue(headers, "Accept"));
}

TEST_F(HttpRequestTest, SetHeaderReplacesInPlaceAndDropsDuplicates)
{
    HttpRequest request;
    request.headers = { { "Accept", "*/*" }, { "x-token", "a" }, { "Host", "h" }, { "X-Token", "b" } };

    // The slot at index 1 takes the new spelling and value, and the duplicate at index 3 goes, so
    // Host keeps its place behind it.
    request.setHeader("X-Token", "c");
    request.setHeader("User-Agent", "client/iphone/1.0");

    HttpHeaders expected { { "Accept", "*/*" }, { "X-Token", "c" }, { "Host", "h" },
        { "User-Agent", "client/iphone/1.0" } };
    EXPECT_EQ(request.headers, expected);
    EXPECT_EQ(request.header("user-agent"), "client/iphone/1.0");

    platform::removeHttpHeader(request.headers, "x-TOKEN");
    EXPECT_FALSE(request.header("X-Token"));
    EXPECT_EQ(request.headers.size(), 3u);
}
