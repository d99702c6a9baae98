/*
 * Builds the named exception for programmer errors, leaving the reason to std::runtime_error, so
 * that reason() and what() read one stored text.
 */
#include "rider/Models/RQException.h"

#include <utility>

namespace rider {

RQException::RQException(std::string name, std::string reason)
    : std::runtime_error(std::move(reason))
    , m_name(std::move(name))
{
}

void RQException::raiseAbstractClassExceptionForObject(
    const std::string& className, const std::string& selector)
{
    throw RQException(kObjectNotAvailableException,
        "-[" + className + " " + selector + "] isn't accessible since " + className
            + " is an abstract class");
}

} // namespace rider
