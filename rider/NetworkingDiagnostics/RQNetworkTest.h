#pragma once

// One test of the network diagnostics, which tells its delegate once when it has ended: with its
// results, or with the error that ended it. The base does nothing; a test overrides start() and
// stop(). Main thread only.

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>

namespace rider {

class RQNetworkTest;

class RQNetworkTestDelegate {
public:
    virtual ~RQNetworkTestDelegate() = default;
    // networkTest:didFinishWithResults:error: exactly one of `results` and `error` is given.
    virtual void networkTest(RQNetworkTest&, const platform::Json* results, const platform::Error* error) = 0;
};

class RQNetworkTest : public platform::Object {
public:
    ~RQNetworkTest() override = default;

    std::weak_ptr<RQNetworkTestDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQNetworkTestDelegate> delegate) { m_delegate = std::move(delegate); }
    // The test's identifier, such as "NT01".
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    virtual void start() { }
    virtual void stop() { }

private:
    std::weak_ptr<RQNetworkTestDelegate> m_delegate;
    std::string m_name;
};

} // namespace rider
