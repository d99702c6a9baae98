/*
 * Demangles a type's name and keeps what follows the last "::", so platform::Clock gives "Clock";
 * a failed demangling leaves the mangled name to cut.
 */
#include "platform/foundation/ClassName.h"

#include <cstdlib>
#include <cxxabi.h>

namespace platform {

std::string className(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    auto colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

} // namespace platform
