#pragma once

// The employee screens that show a log as text: the employee look over a white view and a
// transparent text view that cannot be edited, in a small system font, across the width below the
// title bar and 44 points short of the bottom. Main thread only.
//
//   navigation->pushViewController(RQDeveloperViewLogsViewController::create(), platform::Animated::Yes);

#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include <memory>
#include <string>

namespace platform {
class TextView;
}

namespace rider {

class RQDeveloperTextViewController : public RQViewController, public RQTitleBarDelegate {
public:
    static constexpr double kBottomGap = 44;

    const std::shared_ptr<platform::TextView>& textView() const { return m_textView; }

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQTitleBarDelegate: back pops the screen.
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;

protected:
    RQDeveloperTextViewController(std::string title, std::string identifierPrefix);

private:
    std::string m_title;
    std::string m_identifierPrefix;
    std::shared_ptr<platform::TextView> m_textView;
};

// "View Logs": the short request log, scrolled to its end, the latest lines.
class RQDeveloperViewLogsViewController final : public RQDeveloperTextViewController {
public:
    static std::shared_ptr<RQDeveloperViewLogsViewController> create();
    RQDeveloperViewLogsViewController();
    // Fills the text on the main queue once the screen has loaded.
    void viewDidLoad() override;
};

// "View Analytics Logs": the analytics log lines collected while analytics logging is on.
class RQDeveloperViewAnalyticsLogsViewController final : public RQDeveloperTextViewController {
public:
    static std::shared_ptr<RQDeveloperViewAnalyticsLogsViewController> create();
    RQDeveloperViewAnalyticsLogsViewController();
    void viewDidLoad() override;
};

} // namespace rider
