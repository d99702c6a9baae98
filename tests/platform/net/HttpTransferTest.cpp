/*
 * Checks how HTTP transfers end and what they put on the wire. The first test feeds a table of
 * curl result, system error and certificate result to the mapping function alone. The others run
 * blocking transfers against local servers of their own, then compare what the server recorded
 * with what the caller was given.
 */
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/net/HttpRequestOperation.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>

#include <cerrno>

using namespace tavo::test;
using platform::HttpRequest;
using Answer = tavo::test::LocalHttpServer::Answer;
using platform::http::performBlocking;
using platform::http::urlErrorCodeForTransfer;

class HttpTransferTest : public PlatformTest { };

TEST_F(HttpTransferTest, MapsTransferFailuresToURLErrorCodes)
{
    struct Case {
        const char* name;
        CURLcode result;
        // Separates failures that curl reports under one code: CURLE_COULDNT_CONNECT gives "cannot
        // connect" with ECONNREFUSED, but "not connected to the Internet" with ENETUNREACH.
        long osErrno;
        // Matters for handshake failures as well as failed verification: CURLE_SSL_CONNECT_ERROR
        // is a failed secure connection with X509_V_OK, but a bad certificate date with
        // X509_V_ERR_CERT_HAS_EXPIRED. A wrong host name leaves X509_V_OK, since the chain itself
        // verifies, and still has to count as untrusted.
        long verifyResult;
        long expected;
    };
    const Case cases[] = {
        { "success", CURLE_OK, 0, X509_V_OK, 0 },
        { "aborted by us", CURLE_ABORTED_BY_CALLBACK, 0, X509_V_OK, platform::kURLErrorCancelled },
        { "timed out", CURLE_OPERATION_TIMEDOUT, 0, X509_V_OK, platform::kURLErrorTimedOut },
        { "host not found", CURLE_COULDNT_RESOLVE_HOST, 0, X509_V_OK, platform::kURLErrorCannotFindHost },
        { "refused", CURLE_COULDNT_CONNECT, ECONNREFUSED, X509_V_OK, platform::kURLErrorCannotConnectToHost },
        { "network unreachable", CURLE_COULDNT_CONNECT, ENETUNREACH, X509_V_OK,
            platform::kURLErrorNotConnectedToInternet },
        { "no route", CURLE_COULDNT_CONNECT, EHOSTUNREACH, X509_V_OK,
            platform::kURLErrorNotConnectedToInternet },
        { "network down", CURLE_COULDNT_CONNECT, ENETDOWN, X509_V_OK,
            platform::kURLErrorNotConnectedToInternet },
        { "send failed", CURLE_SEND_ERROR, EPIPE, X509_V_OK, platform::kURLErrorNetworkConnectionLost },
        { "receive failed", CURLE_RECV_ERROR, ECONNRESET, X509_V_OK,
            platform::kURLErrorNetworkConnectionLost },
        { "receive failed offline", CURLE_RECV_ERROR, ENETUNREACH, X509_V_OK,
            platform::kURLErrorNotConnectedToInternet },
        { "empty reply", CURLE_GOT_NOTHING, 0, X509_V_OK, platform::kURLErrorNetworkConnectionLost },
        { "partial body", CURLE_PARTIAL_FILE, 0, X509_V_OK, platform::kURLErrorNetworkConnectionLost },
        { "handshake failed", CURLE_SSL_CONNECT_ERROR, 0, X509_V_OK,
            platform::kURLErrorSecureConnectionFailed },
        { "expired certificate", CURLE_PEER_FAILED_VERIFICATION, 0, X509_V_ERR_CERT_HAS_EXPIRED,
            platform::kURLErrorServerCertificateHasBadDate },
        { "certificate not yet valid", CURLE_PEER_FAILED_VERIFICATION, 0, X509_V_ERR_CERT_NOT_YET_VALID,
            platform::kURLErrorServerCertificateHasBadDate },
        { "self-signed certificate", CURLE_PEER_FAILED_VERIFICATION, 0,
            X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, platform::kURLErrorServerCertificateUntrusted },
        { "unknown issuer", CURLE_PEER_FAILED_VERIFICATION, 0, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
            platform::kURLErrorServerCertificateUntrusted },
        { "wrong host name", CURLE_PEER_FAILED_VERIFICATION, 0, X509_V_OK,
            platform::kURLErrorServerCertificateUntrusted },
        { "handshake failed on expiry", CURLE_SSL_CONNECT_ERROR, 0, X509_V_ERR_CERT_HAS_EXPIRED,
            platform::kURLErrorServerCertificateHasBadDate },
        { "bad URL", CURLE_URL_MALFORMAT, 0, X509_V_OK, platform::kURLErrorBadURL },
        { "unsupported scheme", CURLE_UNSUPPORTED_PROTOCOL, 0, X509_V_OK, platform::kURLErrorUnsupportedURL },
        { "anything else", CURLE_OUT_OF_MEMORY, 0, X509_V_OK, platform::kURLErrorUnknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(urlErrorCodeForTransfer(c.result, c.osErrno, c.verifyResult), c.expected);
    }
}

TEST_F(HttpTransferTest, SendsEachMethodWithItsBody)
{
    LocalHttpServer server;
    // Serves every row below whatever its method, so one server is enough for the whole table.
    server.setDefault(Answer::text(200, "fine"));
    struct Case {
        const char* method;
        const char* body;
        const char* expectedBody; // What the server receives.
        const char* answer; // What comes back.
    };
    const Case cases[] = {
        { "GET", "", "", "fine" }, { "PUT", "replace", "replace", "fine" },
        { "PATCH", "change", "change", "fine" }, { "DELETE", "", "", "fine" },
        { "HEAD", "", "", "" }, // An answer to HEAD has no body.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        HttpRequest request;
        request.url = server.baseUrl() + "/thing";
        request.method = c.method;
        request.body = c.body;

        // Blocks until the transfer is over, so the server's record of it can be read straight
        // away.
        auto response = performBlocking(request);

        EXPECT_FALSE(response.error);
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.body, c.answer);
        // The server keeps its requests from row to row, so the one just made is the last.
        auto seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.expectedBody);
    }
}

TEST_F(HttpTransferTest, BodyWithoutAContentTypeIsSentWithoutOne)
{
    LocalHttpServer server;
    HttpRequest request;
    request.url = server.baseUrl() + "/raw";
    request.method = "POST";
    request.body = "bytes";

    // The response is dropped, because no answer was set up and only what the server received
    // matters.
    performBlocking(request);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "bytes");
    // By default libcurl labels a POST body application/x-www-form-urlencoded, so a missing header
    // shows that the transfer code suppresses that default.
    EXPECT_FALSE(seen[0].header("Content-Type"));
}

TEST_F(HttpTransferTest, CredentialsDoNotFollowARedirectionToAnotherServer)
{
    LocalHttpServer first;
    LocalHttpServer second;
    // Two hops: the first stays on the same server, the second leaves for another one. This tells
    // a rule about changing servers apart from one that drops credentials on any redirection.
    first.script("GET", "/here", Answer::redirect(302, "/also-here"));
    first.script("GET", "/also-here", Answer::redirect(302, second.baseUrl() + "/there"));
    second.setDefault(Answer::text(200, {}));
    HttpRequest request;
    request.url = first.baseUrl() + "/here";
    request.setHeader("Authorization", "Bearer secret");
    request.setHeader("X-Kept", "yes");

    auto response = performBlocking(request);

    EXPECT_EQ(response.statusCode, 200);
    // Asserted before indexing, since element 1 exists only if the first redirection was followed.
    ASSERT_EQ(first.requests().size(), 2u);
    EXPECT_EQ(first.requests()[1].header("Authorization"), "Bearer secret");
    ASSERT_EQ(second.requests().size(), 1u);
    EXPECT_FALSE(second.requests()[0].header("Authorization"));
    // The other header crosses over, so credentials are taken out singly and the rest of the
    // request's headers go along.
    EXPECT_EQ(second.requests()[0].header("X-Kept"), "yes");
}
