#pragma once

// Declarations of the shared model classes for headers that only name them.

#include "platform/model/Forward.h"

#include <functional>
#include <map>
#include <string>

namespace rider {

class RQModel;
class RQKVOChangeAggregator;
class RQCity;
class RQTrip;
class RQVehicleView;
class RQSurge;
struct RQApplicationHooks;

// The changes an open update recorded: one record (old and new value) per property name.
using RQChangeMap = std::map<std::string, platform::PropertyChange>;

} // namespace rider
