/*
 * Holds one replaceable callback in a shared instance. The latest one set wins, and canOpenURL
 * tests for an empty std::function first because calling one would throw.
 */
#include "platform/foundation/UrlOpening.h"

#include "platform/foundation/SharedInstances.h"

namespace platform {

namespace {

struct UrlOpenChecker {
    std::function<bool(const std::string&)> checker;
};

} // namespace

bool canOpenURL(const std::string& url)
{
    const auto& checker = SharedInstances::get<UrlOpenChecker>()->checker;
    return checker && checker(url);
}

void setURLOpenChecker(std::function<bool(const std::string& url)> checker)
{
    SharedInstances::get<UrlOpenChecker>()->checker = std::move(checker);
}

} // namespace platform
