#pragma once

// The one session: the session hash that every analytics event carries. Made at sign-up
// (generateAndSaveSessionHash) or sent by the service in the ping's "session", dropped at
// sign-out (clear). Held in memory only. Main thread only.
//
//   RQSession::sharedInstance()->updateWithPingResponse(session);   // keeps the hash without one

#include "rider/Models/RQModel.h"

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQSession final : public platform::ModelBase<RQSession, RQModel> {
public:
    RQSession();
    ~RQSession() override;

    static const platform::ModelClass& staticModelClass();

    // The one session, made on first use.
    static std::shared_ptr<RQSession> sharedInstance();
    static void destroySharedInstance();

    // A new hash: a fresh GUID of the device utilities.
    void generateAndSaveSessionHash();
    // No hash.
    void clear();
    // Takes "sessionHash" when the answer has a text there; otherwise the hash stays.
    void updateWithPingResponse(const platform::Json* session) override;

    const std::optional<std::string>& sessionHash() const { return m_sessionHash; }
    void setSessionHash(std::optional<std::string>);

private:
    std::optional<std::string> m_sessionHash;
};

} // namespace rider
