#pragma once

// The fuzz entry points: each takes one input as raw bytes, feeds it to a parser of outside input
// the way the running program would, and aborts (through FUZZ_CHECK or a sanitizer) when the
// program misbehaves. Every entry returns 0. They are plain functions so that two builds use them:
// the libFuzzer programs (scripts/fuzz, clang) and the replay test of the normal test run, which
// feeds them every committed corpus file and every input that once crashed.
//
// Main thread only; each call starts from fresh shared instances, the manual clock and an emptied
// data directory of its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tavo::fuzz {

// A dispatch answer as received: parsed as the client parses answers, then handed to the models
// that read the rider ("client"), the city, the trip and its vehicle, the fare split, the in-app
// messages (from the whole answer), the nearby vehicles, the configuration and the string table
// download ("localization"), and written back as the request log writes answers.
int fuzzPingAnswer(const std::uint8_t* data, std::size_t size);
// A place of a ping or search answer, and the service's reverse geocode: parsed with and without
// the map's shift, formatted, written in the ping format and archived, each read back.
int fuzzPlace(const std::uint8_t* data, std::size_t size);
// The settings file found in the data directory at start.
int fuzzSettingsFile(const std::uint8_t* data, std::size_t size);
// The keychain file found in the data directory at start.
int fuzzKeychainFile(const std::uint8_t* data, std::size_t size);
// The kernel's route table (/proc/net/route), as the reachability notifier reads it.
int fuzzRouteTable(const std::uint8_t* data, std::size_t size);
// "<base URL>\n<reference>": parsing, resolution, components and percent-encoding.
// Any text, as JSON: the program's reader accepts and reads exactly what the library does.
int fuzzJsonText(const std::uint8_t* data, std::size_t size);
int fuzzUrl(const std::uint8_t* data, std::size_t size);
// "<Location>\n<current base URL>": whether a redirection may move the dispatch base URL.
int fuzzRedirect(const std::uint8_t* data, std::size_t size);
// "<redirectUrl>\n<dispatch base URL>": whether a ping answer's redirect may be opened, checked
// and then handed over in an answer.
int fuzzServerRedirectURL(const std::uint8_t* data, std::size_t size);
// A string table, as shipped with the application and as downloaded from the service.
int fuzzStringTable(const std::uint8_t* data, std::size_t size);
// Bytes that choose where a random secret goes in a request log text (JSON bodies, JSON quoted in
// JSON, query strings, headers); the redacted logs must not show any part of it.
int fuzzLogRedaction(const std::uint8_t* data, std::size_t size);
// A region outline file (GeoJSON), read as the region tests read the outlines they ship.
int fuzzGeoJSONRegion(const std::uint8_t* data, std::size_t size);
// A KML document read into a region.
int fuzzKMLRegion(const std::uint8_t* data, std::size_t size);
// A file found in the URL cache's folder, where the entry for a picture's URL would be.
int fuzzURLCacheFile(const std::uint8_t* data, std::size_t size);
// A ping's "client" object as the payment models read it: both lists of payment profiles, the
// credit balances and the last expense details; the same object read as a trip's payment choice,
// and each profile's choice written and read back.
int fuzzPaymentProfiles(const std::uint8_t* data, std::size_t size);
// A JSON resource file as shipped with the application: loaded, stored and read back.
int fuzzUpdatableResource(const std::uint8_t* data, std::size_t size);
// "<state byte><body>": the sandbox's rider put at one of the six ride states by the first byte,
// then the rest handed to the sandbox as the body of one dispatch POST, without the network.
int fuzzSandboxDispatch(const std::uint8_t* data, std::size_t size);
// The answer to a tunnelled REST command: its error kind and alert, and a promotion's request for
// confirmation.
int fuzzApiCommandAnswer(const std::uint8_t* data, std::size_t size);
int fuzzMobileVerificationAnswer(const std::uint8_t* data, std::size_t size);
// "<region code>\n<previous text>\n<new text>": a phone field's as-you-type step, with and
// without the previous text, and the number's display formats, region and trimmed form.
int fuzzPhoneNumber(const std::uint8_t* data, std::size_t size);
// A link opened in the program (its query, places and action) and a directions request
// turned into a link.
int fuzzDeepLink(const std::uint8_t* data, std::size_t size);
// An in-app message (a message object, or any text as its header page): its parse, the title
// the stand-in card reads from its header and the card's height.
int fuzzInAppMessage(const std::uint8_t* data, std::size_t size);
// The location endpoints' answers (a result, predicted places, predictions), the dispatch
// server's "LocationSearch" answer and a web geocoding answer.
int fuzzLocationSearchAnswer(const std::uint8_t* data, std::size_t size);
// The analytics session stored in the user defaults, as a launch finds it.
int fuzzAnalyticsSession(const std::uint8_t* data, std::size_t size);
// A push payload (or, as text, its "url"): the deep link it gives is the prefix and an encoded
// query that keeps the pushed pairs apart.
int fuzzPushPayload(const std::uint8_t* data, std::size_t size);
// The body of a map tile as fetched: decoded, and kept in and read back from the tile disk cache.
int fuzzMapTile(const std::uint8_t* data, std::size_t size);
// A script of the headless host, as a person writes it.
int fuzzHeadlessScript(const std::uint8_t* data, std::size_t size);
// An answer of the support service: read as each of its requests reads it (the help trees, the
// trip tree, a problem, a page of trips, a receipt merged into a listed one, an upload's token and
// a ticket's e-mail address), with the receipts' charge lines and normal fare.
int fuzzSupportAnswer(const std::uint8_t* data, std::size_t size);
// "<problem answer>\n<keys>": the keys typed into a support form's amount and phone rows ("\x7f"
// deletes), and the problem's form answered for the submit rule.
int fuzzSupportFormAnswers(const std::uint8_t* data, std::size_t size);

// A past trip's receipt as the support service sends it, read into the fare breakdown's rows and
// the trip details card.
int fuzzTripReceiptBreakdown(const std::uint8_t* data, std::size_t size);
// The minimum fare texts of a city's products, one a line, read into amounts and compared as the
// product panel's gauge compares them.
int fuzzFareComparison(const std::uint8_t* data, std::size_t size);
// "<currency>\n<fare text>\n<token data>": a product's fare text read as an amount of the city's
// currency for the wallet's payment sheet, and the sandbox's check of a wallet payment token.
int fuzzWalletPayment(const std::uint8_t* data, std::size_t size);

// The answer to a request that adds a card (or signs up with one): its error kind, with exactly
// one alert for an error and none for success, as the payment success test has it.
int fuzzAddCardAnswer(const std::uint8_t* data, std::size_t size);
// The answer to the validation of a new rider's details, read as the sign-up screens read it.
int fuzzAccountValidation(const std::uint8_t* data, std::size_t size);
// "<mode><position: 2 bytes><change byte><text>": the sandbox's decryption of an encrypted card
// field, for any text, for made-up parts after the format marker, and for a field the client
// encrypted with one byte changed.
int fuzzCardField(const std::uint8_t* data, std::size_t size);
// "<mode byte>…": the client's reading of a wallet creation answer (its error kind and the new
// profile's uuid), or a request to the sandbox's one-time code endpoints with any path, token and
// body, before or after a wallet is linked.
int fuzzWalletLink(const std::uint8_t* data, std::size_t size);

// A ride request's refusal or the answer to paying a bill, read both ways: the arrears type with
// its bills or unavailable profiles, each bill's id, amounts and top-up, and whether it was paid.
int fuzzArrearsAnswer(const std::uint8_t* data, std::size_t size);

// The set-password alert's reading of its answer: stored, refused with the service's
// explanation, or unreadable (no "apiResponse"), which unlocks the alert.
int fuzzSetPasswordAnswer(const std::uint8_t* data, std::size_t size);
int fuzzPromotionAnswer(const std::uint8_t* data, std::size_t size);
// A pickup answer asking a guest to sign into a known account, read by the client; and the same
// bytes as a guest's ride request, read by the sandbox.
int fuzzKnownAccountAnswer(const std::uint8_t* data, std::size_t size);

// The request screen's reading of a "SetDestination" answer: a refusal with its description, or
// the fare estimate and tagline the fare pin shows.
int fuzzDestinationAnswer(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    std::string_view name; // Also the folder of its corpus and crash inputs.
    int (*entry)(const std::uint8_t*, std::size_t);
};
// The file of named events pending at the last termination ("user_data.queue"), found at start:
// the bodies it gives, saved again and restored.
int fuzzAnalyticsQueueFile(const std::uint8_t* data, std::size_t size);
// A route line in the encoded polyline format: decoded, read back and cut at a point.
int fuzzEncodedPolyline(const std::uint8_t* data, std::size_t size);
// An answer of the routing service (OSRM route format), read for a route line and a travel time.
int fuzzRouteAnswer(const std::uint8_t* data, std::size_t size);
// A trip of a ping answer shown as its receipt: the fare read for card rewards, the summary
// circles, the what-went-wrong grid, every star count, a choice and a comment of its own texts.
int fuzzReceiptTrip(const std::uint8_t* data, std::size_t size);

// Every target, by name.
std::span<const FuzzTarget> fuzzTargets();

// "<HTML>\0<bytes>": a page of the service shown in the web view, every style sheet and picture
// it names answered with the bytes; laid out, drawn, scrolled and touched.
int fuzzWebPage(const std::uint8_t* data, std::size_t size);

// "<type byte><URL>": a navigation of the service's surge page (its type, and whether the screen
// loads the page itself) put to the surge screen's link policy.
int fuzzSurgeLink(const std::uint8_t* data, std::size_t size);

// "<type byte><URL>": a navigation of the payment provider's consent page put to the consent
// screen's link handling, twice.
int fuzzPayPalConsentLink(const std::uint8_t* data, std::size_t size);
// "<mode byte><text>": a link opened while the social network's dialog waits (the callback's
// parameters too), an answer to "Login" or "AuthenticateThirdParty" as the log-in screen reads it,
// or a navigation in the dialog's web view.
int fuzzSocialLogin(const std::uint8_t* data, std::size_t size);

// Text read three ways by the wallet top-up: a link of the deposit page put to the screen's
// navigation rule, a deposit or balance answer (when it is JSON), and a form posted to the
// sandbox's provider page.
int fuzzWalletTopUp(const std::uint8_t* data, std::size_t size);

// A picture pack found where the build puts the pictures it renders: read from the file and from
// memory, and each picture of its index decoded.
int fuzzRasterPack(const std::uint8_t* data, std::size_t size);

// A video file as the welcome screen's player reads it: opened, every frame decoded, twice over.
int fuzzWelcomeVideo(const std::uint8_t* data, std::size_t size);
// Keys typed and texts pasted into the card form's four fields (each edit chosen by the input),
// with the billing country changed between them: what the form holds stays a card's values.
int fuzzCardForm(const std::uint8_t* data, std::size_t size);
// A text handed to the running program over its link socket, in pieces: only a link arrives, as
// sent, and the socket goes on serving.
int fuzzLinkHandoff(const std::uint8_t* data, std::size_t size);
// The answers to the profile's calls: the save's outcome (saved, field errors, unauthorized or
// nothing) and whether a link, an unlink or a photo was taken.
int fuzzProfileAnswer(const std::uint8_t* data, std::size_t size);
// A music catalogue answer read as a provider (and as a group and a track): every list holds only
// models, a group's type only its two values.
int fuzzTunesModels(const std::uint8_t* data, std::size_t size);
// A link offered to the music partner's sign-in under way: claimed only when it is the redirect,
// told once, and never a code without the sign-in's state.
int fuzzMusicSignIn(const std::uint8_t* data, std::size_t size);
// A fare split answer (a ping's "fareSplit", the answer to an invitation): the model never holds
// an empty list; the outcome lists hold every participant but the initiator once, by status.
int fuzzFareSplitAnswer(const std::uint8_t* data, std::size_t size);

// The ping client's trip balances, as the rider model reads them and the free-rides screens show
// them: each readable balance written out and read back unchanged, every end date judged.
int fuzzTripBalances(const std::uint8_t* data, std::size_t size);
// "<touched link>\n<ping answer>": the native actions of a message page's link, and the answer's
// in-app messages merged, their tokens filled and their pages loaded and measured.
int fuzzMessagePage(const std::uint8_t* data, std::size_t size);
// The answer to the employee build lookup, for a store and a test-distribution build: a dialog
// only opens a web address, redirects only to an installed app, upgrades only its own channel.
int fuzzEmployeeUpgradeAnswer(const std::uint8_t* data, std::size_t size);
// A received datagram read as an ICMP echo reply, with and without its IPv4 header.
int fuzzIcmpReply(const std::uint8_t* data, std::size_t size);

// Lines of text, each a frame the realtime service sends to the music channel's client: a frame
// that reads writes back as itself; the client takes any of them, asks for an authorization only
// with a socket id, and reads tracks of known providers only.
int fuzzRealtimeFrame(const std::uint8_t* data, std::size_t size);

} // namespace tavo::fuzz
