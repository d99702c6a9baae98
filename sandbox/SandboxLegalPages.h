#pragma once

// The service's web site as far as the legal pages go: the copyright, terms, privacy and
// California notice of each country, the Chicago TNP, the zero-tolerance policy, the Alipay
// terms, the travel agency agreement and the Illinois certificates of insurance (a one-page PDF
// document). Pages are plain HTML with one outside link each, so a client can show that links
// leave it.
//
//   GET /legal/{country}/{copyright|terms|privacy|ca-tnc}   a page for a two-letter country
//   GET /legal/global/chi-tnp
//   GET /report-issue
//   GET /tokyo/travelagreement
//   GET /alipay/terms
//   GET /files/legal/il-certificates-of-insurance.pdf
//
// Any other country, page or query answers 404 with no page.

#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace tavo::sandbox {

// The outside address each page links to.
inline constexpr const char* kSandboxLegalOutsideLink = "https://www.example.org/legal-help";

// The page at `path` (without its query), or none.
std::optional<std::string> sandboxLegalPageHtml(const std::string& path);
// The certificates of insurance, a valid PDF document.
const std::string& sandboxInsuranceCertificatePdf();

void installSandboxLegalPages(httplib::Server&);

} // namespace tavo::sandbox
