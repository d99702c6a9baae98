/*
 * Builds the surge and confirmation pages as HTML strings. Each page builder puts a card together
 * from the caller's values and the native link constants, then hands it to one shared wrapper that
 * adds the head, the title and the inline style sheet. The builders escape text values as they
 * insert them, because the wrapper takes what it gets as finished HTML. The style sheet is the
 * only thing the calls share, and it is constant once built.
 */
#include "sandbox/SurgePages.h"

#include <string_view>

namespace tavo::sandbox {

namespace {

// Minutes are used only when the time divides evenly: 180 gives "3 minutes", while 150 stays "150
// seconds".
std::string surgePagesExpiryText(const std::optional<int>& seconds)
{
    if (!seconds)
        return "This rate may change at any time.";
    // A negative time counts as zero, so the page never shows a minus sign.
    const int s = *seconds < 0 ? 0 : *seconds;
    if (s >= 120 && s % 60 == 0)
        return "This rate is held for " + std::to_string(s / 60) + " minutes.";
    // One minute has its own case because the wording above is plural.
    if (s == 60)
        return "This rate is held for 1 minute.";
    return "This rate is held for " + std::to_string(s) + " seconds.";
}

// Neither argument is escaped here, so any text from outside must go through escapedForWebPage
// before it is passed in.
std::string surgePagesDocument(std::string_view title, std::string_view body)
{
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<meta name=\"viewport\" "
                       "content=\"width=device-width\">\n<title>";
    page += title;
    page += "</title>\n<style>\n";
    page += webPagesCss();
    page += "</style></head>\n<body>\n";
    page += body;
    page += "</body></html>\n";
    return page;
}

} // namespace

// Works in one pass over the input, so the ampersands it writes itself are not escaped again:
// "R&D" becomes "R&amp;D". Bytes outside the five cases are copied unchanged, which keeps UTF-8
// text whole.
std::string escapedForWebPage(std::string_view text)
{
    std::string out;
    // Only a lower bound, since each replacement is longer than the character it stands for.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

const std::string& webPagesCss()
{
    // Initialized once, on the first call, even when several threads arrive together; the returned
    // reference stays valid until the program's static objects are destroyed.
    static const std::string css = R"(html { background: transparent; }
body { margin: 0; padding: 24px 20px 28px; font-family: "DejaVu Sans", sans-serif; font-size: 15px;
  color: #1f2329; background: transparent; }
.card { background: #ffffff; border-radius: 14px; padding: 24px 20px 20px; border: 1px solid #e3e6ea; }
.eyebrow { margin: 0; font-size: 13px; font-weight: bold; color: #c2410c; text-transform: uppercase;
  text-align: center; }
.multiplier { margin: 6px 0 4px; font-size: 56px; font-weight: bold; color: #1f2329; text-align: center; }
.lead { margin: 0 0 8px; line-height: 21px; text-align: center; color: #3d4550; }
.note { margin-bottom: 20px; }
.expiry { margin: 0 0 20px; font-size: 13px; text-align: center; color: #6b7380; }
.product { margin: 4px 0 4px; font-size: 28px; font-weight: bold; text-align: center; }
a.button { display: block; margin: 0 0 10px; padding: 13px 12px; border-radius: 8px; text-align: center;
  text-decoration: none; font-weight: bold; color: #1f2329; background: #eef0f3; border: 1px solid #d5d9de; }
a.primary { color: #ffffff; background: #15803d; border: 1px solid #116b33; }
a.cancel { display: block; margin: 14px 0 0; padding: 6px; text-align: center; color: #6b7380;
  text-decoration: none; }
.fare { margin: 16px 0 0; font-size: 11px; text-align: center; color: #9aa1ab; }
)";
    return css;
}

std::string surgePageHtml(const SurgePageValues& values)
{
    // Escaped once here because the heading, the lead text and either accept button all repeat it;
    // for "1.8" the heading reads "1.8x".
    const std::string multiplier = escapedForWebPage(values.multiplier);
    std::string body = "<div class=\"card\">\n<p class=\"eyebrow\">Demand is high</p>\n";
    body += "<h1 class=\"multiplier\">" + multiplier + "x</h1>\n";
    body += "<p class=\"lead\">Fares are " + multiplier
        + " times the normal rate while more drivers come on the road.</p>\n";
    body += "<p class=\"expiry\">" + surgePagesExpiryText(values.expiresInSeconds) + "</p>\n";
    // Exactly one primary button is written, so a page with the sobriety test holds no plain
    // accept link that would bypass the typing step.
    if (values.sobrietyTest)
        body += std::string("<a class=\"button primary\" href=\"") + kSurgeSobrietyTestLink + "\">Type "
            + multiplier + " to accept</a>\n";
    else
        body += std::string("<a class=\"button primary\" href=\"") + kSurgeAcceptLink + "\">Accept " + multiplier
            + "x</a>\n";
    body += std::string("<a class=\"button\" href=\"") + kSurgeFareEstimateLink + "\">Get a fare estimate</a>\n";
    body += std::string("<a class=\"cancel\" href=\"") + kSurgeCancelLink + "\">Not now</a>\n";
    body += "<p class=\"fare\">Fare " + escapedForWebPage(values.fareId) + "</p>\n</div>\n";
    return surgePagesDocument("Surge pricing", body);
}

std::string confirmationPageHtml(const ConfirmationPageValues& values)
{
    std::string body = "<div class=\"card\">\n<p class=\"eyebrow\">Before you ride</p>\n";
    body += "<h1 class=\"product\">" + escapedForWebPage(values.productName) + "</h1>\n";
    // An empty note leaves out the whole paragraph, so its margin takes no space.
    if (!values.note.empty())
        body += "<p class=\"lead note\">" + escapedForWebPage(values.note) + "</p>\n";
    body += std::string("<a class=\"button primary\" href=\"") + kConfirmActionLink + "\">Confirm</a>\n";
    body += std::string("<a class=\"cancel\" href=\"") + kSurgeCancelLink + "\">Not now</a>\n</div>\n";
    return surgePagesDocument("Confirm your ride", body);
}

} // namespace tavo::sandbox
