#pragma once

// Classes with one process-wide shared instance (models, services, controllers): created on first
// use, kept until destroyed, after which the next use creates a new one. The instances live in
// platform::SharedInstances, so every test starts without them.
//
//   class RQSampleService final : public platform::Object, public RQSingleton<RQSampleService> { ... };
//   auto service = RQSampleService::sharedInstance();
//
// An abstract base has no instance of its own: its two class operations refuse with
// RQRaiseAbstractSingletonException, and the application's subclass (or a hook of the application,
// RQApplicationHooks.h) supplies the instance.

#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"

#include <memory>
#include <string_view>

namespace rider {

template <class T> class RQSingleton {
public:
    static std::shared_ptr<T> sharedInstance()
    {
        platform::assertMainThread();
        return platform::SharedInstances::get<T>();
    }
    static void destroySharedInstance()
    {
        platform::assertMainThread();
        platform::SharedInstances::destroy<T>();
    }
};

// Throws RQException named NSObjectNotAvailableException with the reason
// "+[<className> <operation>] isn't accessible since <className> is an abstract class".
[[noreturn]] void RQRaiseAbstractSingletonException(std::string_view className, std::string_view operation);

} // namespace rider
