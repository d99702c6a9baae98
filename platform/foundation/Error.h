#pragma once

// An error as callers see it: a domain, a code within it, a text for the user and extra facts.
// Runtime failures travel as values of this type through completion callbacks.

#include <map>
#include <ostream>
#include <string>

namespace platform {

// The URL loading system's error domain and the codes that callers act on.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* kURLErrorFailingURLStringKey = "NSErrorFailingURLStringKey";

enum URLErrorCode : long {
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorNotConnectedToInternet = -1009,
    kURLErrorBadServerResponse = -1011,
    kURLErrorCannotDecodeContentData = -1016,
    kURLErrorDataLengthExceedsMaximum = -1103,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateHasBadDate = -1201,
    kURLErrorServerCertificateUntrusted = -1202,
};

struct Error {
    std::string domain;
    long code { 0 };
    std::string localizedDescription;
    std::map<std::string, std::string> userInfo;

    bool is(const std::string& d, long c) const { return domain == d && code == c; }
    bool operator==(const Error&) const = default;
};

// An error of the URL loading domain with the platform's text for its code.
Error urlError(long code, const std::string& failingURL = {});
// The platform's text for a URL loading error code ("The request timed out.").
std::string urlErrorDescription(long code);

std::ostream& operator<<(std::ostream&, const Error&);

} // namespace platform
