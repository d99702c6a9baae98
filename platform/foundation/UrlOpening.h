#pragma once

// Whether something on the desktop would take a URL before the application hands it over: an
// application's own scheme ("tavo-enterprise://") opens only where a program registered for it.
// The host says how to tell (it asks the desktop's handler registry); without anyone to ask the
// answer is no. Kept with the shared instances, so every test starts with no one. Main thread
// only.
//
//   if (platform::canOpenURL(url))
//       platform::Application::shared().openURL(url);

#include <functional>
#include <string>

namespace platform {

bool canOpenURL(const std::string& url);
void setURLOpenChecker(std::function<bool(const std::string& url)> checker);

} // namespace platform
