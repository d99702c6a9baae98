#pragma once

// What the device can hand over to a phone: placing calls ("tel:" links) and sending texts
// ("sms:" links). The desktop hands both to its opener, so both are there unless the host (or a
// test) says the device cannot. Every test starts with both. Main thread only.
//
//   if (platform::DeviceCapabilities::canPlacePhoneCalls())
//       platform::Application::shared().openURL("tel:" + number);

namespace platform {

class DeviceCapabilities {
public:
    static bool canPlacePhoneCalls();
    static void setCanPlacePhoneCalls(bool);
    static bool canSendText();
    static void setCanSendText(bool);
    // Mail goes to the desktop's mail program as a "mailto:" link.
    static bool canSendMail();
    static void setCanSendMail(bool);
};

} // namespace platform
