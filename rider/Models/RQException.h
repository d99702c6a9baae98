#pragma once

// The exception that programmer errors in the rider's own classes raise: an operation an abstract
// base leaves to its subclasses, an index past the end of a list. It carries a name that says the
// kind of mistake (callers and crash reports match on it) and a reason for the developer.

#include <stdexcept>
#include <string>

namespace rider {

inline constexpr const char* kObjectNotAvailableException = "NSObjectNotAvailableException";
inline constexpr const char* kRangeException = "NSRangeException";
inline constexpr const char* kInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* kGenericException = "NSGenericException";

class RQException : public std::runtime_error {
public:
    RQException(std::string name, std::string reason);

    const std::string& name() const { return m_name; }
    // The text given at creation; what() returns the same text.
    std::string reason() const { return what(); }

    // For an operation that an abstract base declares and only its subclasses implement: raises
    // "-[<class> <operation>] isn't accessible since <class> is an abstract class".
    [[noreturn]] static void raiseAbstractClassExceptionForObject(
        const std::string& className, const std::string& selector);

private:
    std::string m_name;
};

} // namespace rider
