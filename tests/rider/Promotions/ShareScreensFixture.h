#pragma once

// What the tests of the sharing screens share: the payment screens' fixture (an in-process sandbox
// with one signed-in rider, a phone-sized window, the window's loading and flash recorded as
// text), a rider with a referral code, promotion and link, the desktop's opener recorded (it
// takes "http", "https", "mailto" and "sms" links, as a desktop with a mail program and a phone
// link does), the "Share" events the sandbox's collector received, and a contact picker that
// stands in for the fare split's: two buttons, "cancel" and "done", the latter choosing two
// friends with three numbers.

#include "rider/Payment/PaymentScreensFixture.h"

#include "rider/Models/RQRider.h"
#include "rider/Promotions/RQShareControllerSeam.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <string>
#include <vector>

namespace tavo::test {

inline constexpr const char* kShareCode = "ANNA42";
inline constexpr const char* kSharePromotion = "$5";
inline constexpr const char* kShareLink = "https://tavo.example/r/ANNA42";

class ShareScreensFixture : public PaymentScreensFixture {
protected:
    void SetUp() override
    {
        PaymentScreensFixture::SetUp();
        auto rider = rider::RQSharedRider();
        rider->setReferralCode(kShareCode);
        rider->setPromotion(kSharePromotion);
        rider->setReferralURL(kShareLink);
        platform::Application::shared().setURLOpener([this](const std::string& url) {
            for (const char* scheme : { "http:", "https:", "mailto:", "sms:" }) {
                if (url.starts_with(scheme))
                    return opens;
            }
            return false;
        });
        rider::RQShareControllerSeam::shared().facebookShareDeeplink
            = [](const std::string& url, const std::string&, const std::string&) { return "fbapi20130410://dialog/share?link=" + url; };
        rider::RQShareControllerSeam::shared().makeAddressBookSelectionViewController
            = [this](rider::RQShareControllerSeam::PickerOptions options) {
                  pickerOptions = options;
                  return makePicker(std::move(options));
              };
    }

    // The "Share" events the collector received, each as its own parameters.
    std::vector<platform::Json> shareEvents() const
    {
        std::vector<platform::Json> shares;
        for (const auto& body : sandbox.legacyEvents()) {
            auto event = platform::Json::parse(body, nullptr, false);
            if (event.is_object() && event.value("eventName", "") == "Share") {
                platform::Json own = platform::Json::object();
                for (const char* key : { "method", "reason", "url", "showAddressBookUI" }) {
                    if (event["parameters"].contains(key))
                        own[key] = event["parameters"][key];
                }
                shares.push_back(own);
            }
        }
        return shares;
    }
    bool waitForShareEvents(std::size_t count)
    {
        return runUntilAdvancing([&] { return shareEvents().size() >= count; });
    }

    const std::vector<std::string>& openedURLs() const { return platform::Application::shared().openedURLsForTesting(); }

    // Whether the desktop takes the links the opener is handed.
    bool opens { true };
    std::optional<rider::RQShareControllerSeam::PickerOptions> pickerOptions;

private:
    static std::shared_ptr<platform::ViewController> makePicker(rider::RQShareControllerSeam::PickerOptions options)
    {
        class Picker final : public platform::ViewController {
        public:
            explicit Picker(rider::RQShareControllerSeam::PickerOptions o)
                : m_options(std::move(o))
            {
            }
            void viewDidLoad() override
            {
                ViewController::viewDidLoad();
                view()->setBackgroundColor(platform::Color::white());
                auto cancel = platform::Button::create({ 20, 40, 120, 44 });
                cancel->setTitle("Cancel");
                cancel->setAccessibilityIdentifier("picker.cancel");
                cancel->addTarget(this, [](Picker& self, platform::Control&) { self.m_options.cancelled(); },
                    platform::ControlEvent::TouchUpInside);
                view()->addSubview(cancel);
                auto done = platform::Button::create({ 200, 40, 120, 44 });
                done->setTitle(m_options.rightButtonTitle);
                done->setAccessibilityIdentifier("picker.done");
                done->addTarget(this, [](Picker& self, platform::Control&) {
                    rider::RQShareControllerSeam::PickedFriends picked;
                    picked.invitationContacts = platform::Json::array({ { { "name", "Bo" }, { "mobile", "+15550101" } },
                        { { "name", "Cy" }, { "mobile", "+15550102" } } });
                    picked.mobileNumbers = { "+15550101", "+15550102", "+15550103" };
                    self.m_options.completed(picked);
                }, platform::ControlEvent::TouchUpInside);
                view()->addSubview(done);
            }

        private:
            rider::RQShareControllerSeam::PickerOptions m_options;
        };
        return std::make_shared<Picker>(std::move(options));
    }
};

} // namespace tavo::test
