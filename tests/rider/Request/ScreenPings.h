#pragma once

// Hands every answer of the service that carries the rider's state to `process`, as the root
// container processes a ping answer: the models, then the screen's layout.

#include "rider/Networking/RQPingResponseDelegate.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <functional>
#include <memory>
#include <utility>

namespace tavo::test {

class ScreenPings final : public platform::Object, public rider::RQPingResponseDelegate {
public:
    explicit ScreenPings(std::function<void(const platform::Json&)> process)
        : m_process(std::move(process))
    {
    }
    void handlePingResponse(const std::shared_ptr<const platform::Json>& response) override
    {
        if (response && response->is_object() && response->contains("client"))
            m_process(*response);
    }

private:
    std::function<void(const platform::Json&)> m_process;
};

} // namespace tavo::test
