/*
 * Declares platform types by name, with the Json alias, so that code needing only pointers or
 * references to them can do without their full definitions.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace platform {

using Json = nlohmann::json;

class Object;
class SharedInstances;
class Clock;
class ManualClock;
class RunLoop;
class Timer;
class CancelableWork;
class NotificationCenter;
struct Notification;
class ObserverToken;
class Operation;
class BlockOperation;
class OperationQueue;
class Application;
class UserDefaults;
class Keychain;
class Bundle;
class Locale;
class DateFormatter;
class RegularExpression;
class Url;
struct Error;

} // namespace platform
