#pragma once

// The unqualified name of a class ("RQRequestViewController"), as logs and the hosts' lines name
// the screens and views they meet.

#include <string>
#include <typeinfo>

namespace platform {

std::string className(const std::type_info&);

} // namespace platform
