/*
 * Shows a block of text under the employee title bar, with the base class building and placing the
 * text view and two subclasses filling it. The text view exists only after the base viewDidLoad,
 * so both subclasses call that first. The request log is filled in a later main queue turn,
 * because scrolling to its end needs a finished layout. The analytics log is filled at once and
 * stays at its start. Both are read once per load, so lines logged later do not appear while the
 * screen is open.
 */
#include "rider/DeveloperScreens/RQDeveloperTextViewController.h"

#include "rider/Analytics/RQAnalyticsLogs.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/DeveloperScreens/RQDeveloperScreenLook.h"
#include "rider/Networking/RQLogs.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace rider {

RQDeveloperTextViewController::RQDeveloperTextViewController(std::string title, std::string identifierPrefix)
    : m_title(std::move(title))
    , m_identifierPrefix(std::move(identifierPrefix))
{
}

void RQDeveloperTextViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(platform::Color::white());
    RQDeveloperScreenLook::apply(*this, sharedAs<RQDeveloperTextViewController>(), m_title, true, m_identifierPrefix + ".back");

    m_textView = platform::TextView::create();
    m_textView->setBackgroundColor(platform::Color::clear());
    m_textView->setEditable(false);
    m_textView->setFont(RQFont::systemFont10());
    m_textView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    m_textView->setAccessibilityIdentifier(m_identifierPrefix + ".text");
    root->addSubview(m_textView);
    // The text view was added last and would otherwise cover the title bar.
    root->bringSubviewToFront(*titleBar());
}

void RQDeveloperTextViewController::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const double top = RQTitleBar::height();
    // With a view 600 points high and a bar of, say, 64, the text gets 600 - 64 - 44 = 492 points;
    // the clamp keeps a very low view from giving a negative height.
    m_textView->setFrame({ 0, top, bounds.width(), std::max(0.0, bounds.height() - top - kBottomGap) });
}

void RQDeveloperTextViewController::leftTitleBarButtonTouchUpInside(RQTitleBar&)
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(platform::Animated::Yes);
}

std::shared_ptr<RQDeveloperViewLogsViewController> RQDeveloperViewLogsViewController::create()
{
    return std::make_shared<RQDeveloperViewLogsViewController>();
}

RQDeveloperViewLogsViewController::RQDeveloperViewLogsViewController()
    : RQDeveloperTextViewController("View Logs", "developerViewLogs")
{
}

void RQDeveloperViewLogsViewController::viewDidLoad()
{
    RQDeveloperTextViewController::viewDidLoad();
    // The weak pointer lets the screen go away before the block runs; the cast of an expired one
    // gives null, and the block ends without touching the view.
    platform::dispatchAsyncMain([weak = weak_from_this()] {
        const auto self = std::static_pointer_cast<RQDeveloperViewLogsViewController>(weak.lock());
        if (!self)
            return;
        const auto& text = self->textView();
        text->setText(RQLogs::shortLogs());
        // The whole content brought into view ends at its last line: the latest lines are the
        // ones wanted.
        self->view()->layoutIfNeeded();
        // The order matters: laying out the view gives the text view its frame, and laying out the
        // text view then gives a content size for that width. Measured earlier, the height could
        // belong to another width.
        text->layoutIfNeeded();
        const auto content = text->contentSize();
        // Content 500 points high gives a strip from 499 to 500. Empty content would give -1 and a
        // width of 0, so the limits keep the strip at the top and one point wide.
        text->scrollRectToVisible({ 0, std::max(0.0, content.height - 1), std::max(1.0, content.width), 1 }, platform::Animated::No);
    });
}

std::shared_ptr<RQDeveloperViewAnalyticsLogsViewController> RQDeveloperViewAnalyticsLogsViewController::create()
{
    return std::make_shared<RQDeveloperViewAnalyticsLogsViewController>();
}

RQDeveloperViewAnalyticsLogsViewController::RQDeveloperViewAnalyticsLogsViewController()
    : RQDeveloperTextViewController("View Analytics Logs", "developerViewAnalyticsLogs")
{
}

void RQDeveloperViewAnalyticsLogsViewController::viewDidLoad()
{
    RQDeveloperTextViewController::viewDidLoad();
    std::string text;
    if (const auto& logs = RQAnalyticsRider::sharedInstance()->logs()) {
        // Each line gets its own line break, the last one too: "a" and "b" become "a\nb\n". With
        // no log object or no lines the text stays empty.
        for (const auto& line : logs->logs().value_or(std::vector<std::string> {}))
            text += line + "\n";
    }
    textView()->setText(std::move(text));
}

} // namespace rider
