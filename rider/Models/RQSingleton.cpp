/*
 * Turns a class name and an operation into one thrown RQException, as RQTrip does for both of its
 * class operations.
 */
#include "rider/Models/RQSingleton.h"

#include "rider/Models/RQException.h"

#include <string>

namespace rider {

void RQRaiseAbstractSingletonException(std::string_view className, std::string_view operation)
{
    std::string name(className);
    throw RQException(kObjectNotAvailableException,
        "+[" + name + " " + std::string(operation) + "] isn't accessible since " + name
            + " is an abstract class");
}

} // namespace rider
