/*
 * Turns URL loading error codes into readable text and builds Error values around them. urlError()
 * takes its text from urlErrorDescription(), so an Error it makes and a direct lookup agree for
 * the same code. The stream operator prints an Error's domain, code and text, leaving userInfo
 * out.
 */
#include "platform/foundation/Error.h"

namespace platform {

std::string urlErrorDescription(long code)
{
    switch (code) {
    case kURLErrorCancelled:
        return "cancelled";
    case kURLErrorBadURL:
        return "unsupported URL";
    case kURLErrorTimedOut:
        return "The request timed out.";
    case kURLErrorUnsupportedURL:
        return "unsupported URL";
    case kURLErrorCannotFindHost:
        return "A server with the specified hostname could not be found.";
    case kURLErrorCannotConnectToHost:
        return "Could not connect to the server.";
    case kURLErrorNetworkConnectionLost:
        return "The network connection was lost.";
    case kURLErrorHTTPTooManyRedirects:
        return "too many HTTP redirects";
    case kURLErrorNotConnectedToInternet:
        return "The Internet connection appears to be offline.";
    case kURLErrorBadServerResponse:
        return "The server returned a bad response.";
    case kURLErrorCannotDecodeContentData:
        return "cannot decode raw data";
    case kURLErrorDataLengthExceedsMaximum:
        return "The requested resource exceeds the maximum size allowed.";
    case kURLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case kURLErrorServerCertificateHasBadDate:
        return "The certificate for this server is expired or not yet valid.";
    case kURLErrorServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    // The parameter is a plain long, so a number without a case may arrive; it ends here, as does
    // kURLErrorUnknown (-1).
    default:
        return "An unknown error occurred.";
    }
}

Error urlError(long code, const std::string& failingURL)
{
    Error e { kURLErrorDomain, code, urlErrorDescription(code), {} };
    // Without a URL the key stays absent rather than mapping to an empty string; operator==
    // compares userInfo too.
    if (!failingURL.empty())
        e.userInfo[kURLErrorFailingURLStringKey] = failingURL;
    return e;
}

std::ostream& operator<<(std::ostream& out, const Error& e)
{
    // urlError(-1001) prints as Error(NSURLErrorDomain -1001: The request timed out.).
    return out << "Error(" << e.domain << " " << e.code << ": " << e.localizedDescription << ")";
}

} // namespace platform
