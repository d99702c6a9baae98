#pragma once

// The sandbox's stand-in for the support service, without any network: the help trees, the
// problems with their forms, each rider's past trips page by page with their receipts (a fixed
// set of earlier trips, and every ride driven in the sandbox once it reached its dropoff, newest
// first), photo uploads and tickets, below "/support". Thread-safe.
//
//   SupportService support(dispatch);
//   SupportAnswer a = support.answer("GET", "/support/users/rider-1/trips",
//       { { "token", "TOKEN" }, { "userId", "48000001" }, { "limit", "10" }, { "offset", "0" } });
//
// The earlier trips show every kind of receipt: one with surge, one whose fare was split, one paid
// partly with card rewards, one whose surge flag is null, a canceled one, one canceled by the
// driver and one whose status the client does not know. Route maps are drawn at
// "/support/maps/<trip>.png?width=W&height=H" (points; the picture has twice as many pixels).

#include "platform/foundation/Json.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::sandbox {

class DispatchService;

struct SupportAnswer {
    int status { 404 };
    std::string contentType { "application/json" };
    std::string body;
};

// A ticket as it was filed, with the pictures its image tokens name: per form id, the PNG bytes
// of each upload, in the order of the tokens.
struct SupportTicket {
    platform::Json body;
    std::map<std::string, std::vector<std::string>> photos;
    std::string key; // Its "Idempotency-Key", or empty.
};

class SupportService {
public:
    explicit SupportService(const DispatchService&);

    // Where the sandbox serves its pictures: "http://127.0.0.1:PORT".
    void setBaseUrl(std::string);

    // Whether `path` is one of the support service's.
    static bool handles(std::string_view path);
    // The answer to `method` on `path` with `parameters`: a GET's query, or a POST's JSON body (an
    // object; anything else is refused with 400). Unknown riders and tokens that are not theirs get
    // 401, unknown trips, problems and paths 404. A ticket under the `idempotencyKey` of one the
    // same rider filed before is answered as that one was, and not filed again.
    SupportAnswer answer(std::string_view method, const std::string& path, const platform::Json& parameters,
        const std::string& idempotencyKey = {});

    // The tickets filed, in order, as their bodies arrived; how many pictures were uploaded.
    std::vector<platform::Json> tickets() const;
    std::size_t uploadCount() const;
    // The tickets filed, in order, each with its pictures.
    std::vector<SupportTicket> filedTickets() const;
    // The tickets for a test in another process ("GET /sandbox/support/tickets"): a list of
    // {"body": the ticket as filed, "photos": {form id: [base64 PNG, ...]}}.
    platform::Json filedTicketsJson() const;
    // The PNG bytes uploaded under `token`; none for a token never given out.
    std::optional<std::string> uploadedPicture(const std::string& token) const;
    // Forgets the uploads and tickets.
    void reset();

private:
    SupportAnswer trips(const std::string& uuid, const platform::Json& parameters) const;
    SupportAnswer receipt(const std::string& tripId, const platform::Json& parameters) const;
    SupportAnswer upload(const platform::Json& body);
    SupportAnswer ticket(const platform::Json& body, const std::string& key);
    // Every receipt of the rider with `token`, newest first; empty for an unknown token.
    std::vector<platform::Json> receiptsOf(const std::string& token) const;

    const DispatchService& m_dispatch;
    mutable std::mutex m_mutex; // Guards what follows.
    std::string m_baseUrl { "http://127.0.0.1" };
    std::map<std::string, std::string> m_uploads; // Token to the picture's PNG bytes.
    std::vector<SupportTicket> m_tickets;
};

} // namespace tavo::sandbox
