/*
 * Builds small legal pages and a PDF document from string literals and serves them over HTTP. The
 * routes for pages share one handler, which passes the request's path to a single lookup; the
 * lookup splits a country path with a regular expression or compares the whole path, then wraps
 * the text in a common HTML shell. A path without a page becomes a 404 in the handler. The PDF
 * skips the lookup: it has its own route and is assembled once, on first use.
 */
#include "sandbox/SandboxLegalPages.h"

#include <httplib.h>

#include <cstdio>
#include <regex>
#include <vector>

namespace tavo::sandbox {

namespace {

// Both arguments enter the markup as they are, so callers pass text that is already valid HTML.
// The title is used twice, for the window and for the heading.
std::string legalPagesDocument(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
        + "</title><style>body{font-family:sans-serif;margin:16px;color:#222;font-size:15px;line-height:1.4}"
          "h1{font-size:20px;margin:0 0 12px}p{margin:0 0 10px}a{color:#1fbad6}</style></head><body><h1>"
        + title + "</h1>" + body + "<p><a href=\"" + kSandboxLegalOutsideLink + "\">Questions about this page</a></p></body></html>";
}

std::string legalPagesCountryPage(const std::string& country, const std::string& page)
{
    std::string upper = country;
    // This arithmetic works only for the letters a to z, which the caller's regular expression
    // guarantees: 'u' is 117, and 117 - 97 + 65 gives 85, 'U'.
    for (auto& c : upper)
        c = static_cast<char>(c - 'a' + 'A');
    if (page == "copyright")
        return legalPagesDocument("Copyright",
            "<p>Copyright 2026 Tavo and its licensors. All rights reserved.</p><p>Country: " + upper + "</p>");
    if (page == "terms")
        return legalPagesDocument("Terms and conditions",
            "<p>These terms govern your use of the Tavo rider application and the rides you request with it.</p>"
            "<p>You agree to pay the fare shown for each ride, to treat drivers with respect and to keep your "
            "account details current.</p><p>Country: "
                + upper + "</p>");
    if (page == "privacy")
        return legalPagesDocument("Privacy policy",
            "<p>We collect the places you ride from and to, your payment details and your ratings so that rides "
            "can be arranged and paid for.</p><p>Country: "
                + upper + "</p>");
    // The one country page that doesn't print its country; it is served for every two-letter code,
    // not just "us".
    if (page == "ca-tnc")
        return legalPagesDocument("California insurance disclosure",
            "<p>Drivers on the Tavo platform are covered by the insurance that California requires of "
            "transportation network companies.</p>");
    // The caller's expression admits just the four names above, so a new page needs both a branch
    // here and its name in that expression.
    return {};
}

// A one-page PDF document with a line of text, its cross-reference table computed from the
// objects' offsets.
std::string legalPagesMakePdf()
{
    // The entry at index i becomes object i + 1, and references such as "4 0 R" rely on that
    // order. The null entry stands for object 4, the content stream, which is written separately
    // because its /Length is computed from the text.
    const char* objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        nullptr,
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    const std::string content = "BT /F1 18 Tf 72 720 Td (Certificates of insurance - Illinois) Tj ET";
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (int i = 0; i < 5; ++i) {
        // The offset is taken before the object's header is written, since the table must point at
        // the "1 0 obj" itself. The first one is 9, the length of "%PDF-1.4" and its newline.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n";
        if (objects[i])
            pdf += objects[i];
        else
            pdf += "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
        pdf += "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // Six entries: the free entry 0 and the five objects. Adding an object means changing this 6,
    // the loop's 5 and the trailer's /Size together.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        char line[32];
        // PDF readers expect entries of exactly 20 bytes, so the space before the newline counts:
        // 10 digits, a space, 5 digits, a space, "n", a space and the newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

std::optional<std::string> sandboxLegalPageHtml(const std::string& path)
{
    // The whole path must match: "/legal/us/terms" yields "us" and "terms", while
    // "/legal/US/terms" and "/legal/usa/terms" fall through to the comparisons below.
    static const std::regex countryPage("^/legal/([a-z]{2})/(copyright|terms|privacy|ca-tnc)$");
    std::smatch match;
    if (std::regex_match(path, match, countryPage))
        return legalPagesCountryPage(match[1], match[2]);
    if (path == "/legal/global/chi-tnp")
        return legalPagesDocument("Chicago TNP", "<p>Tavo holds a transportation network provider licence of the City of Chicago.</p>");
    if (path == "/report-issue")
        return legalPagesDocument("Zero-tolerance policy",
            "<p>Drivers may not use drugs or alcohol while on a trip. If you believe your driver was impaired, "
            "end the trip and report it at once.</p>");
    if (path == "/alipay/terms")
        return legalPagesDocument("Alipay terms", "<p>Rides paid with Alipay are charged to the linked Alipay account in the city's currency.</p>");
    if (path == "/tokyo/travelagreement")
        return legalPagesDocument("Travel agency agreement",
            "<p>Rides in Japan are arranged by Tavo Japan as a registered travel agency.</p>");
    return std::nullopt;
}

const std::string& sandboxInsuranceCertificatePdf()
{
    // A local static is initialised once even when several server threads arrive together, and the
    // returned reference stays valid until the program exits.
    static const std::string pdf = legalPagesMakePdf();
    return pdf;
}

void installSandboxLegalPages(httplib::Server& server)
{
    auto page = [](const httplib::Request& req, httplib::Response& res) {
        if (auto html = sandboxLegalPageHtml(req.path)) {
            res.set_content(*html, "text/html; charset=utf-8");
            return;
        }
        res.status = 404;
    };
    // Deliberately wider than the pages that exist: the lookup decides, so an unknown country or
    // page still reaches the handler and gets its 404.
    server.Get("^/legal/.*", page);
    server.Get("/report-issue", page);
    server.Get("/tokyo/travelagreement", page);
    server.Get("/alipay/terms", page);
    server.Get("/files/legal/il-certificates-of-insurance.pdf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(sandboxInsuranceCertificatePdf(), "application/pdf");
    });
}

} // namespace tavo::sandbox
