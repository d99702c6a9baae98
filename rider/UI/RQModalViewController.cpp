/*
 * Connects a modal screen's title, close button and delegate to the title bar supplied by its base
 * class. The title may be set before the bar exists: it is stored, and viewDidLoad copies it to
 * the bar. The close and cancel calls only notify the delegate.
 */
#include "rider/UI/RQModalViewController.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace rider {

void RQModalViewController::cancelModalViewController()
{
    // Locking keeps the delegate alive for the call; once it has gone, the call does nothing.
    if (auto delegate = m_modalDelegate.lock())
        delegate->didCancelModalViewController(*this);
}

void RQModalViewController::closeModalViewController()
{
    if (auto delegate = m_modalDelegate.lock())
        delegate->didCloseModalViewController(*this);
}

void RQModalViewController::setShowCloseButton(bool show)
{
    // The flag is kept even without a button, but viewDidLoad does not apply it, so call this once
    // the bar exists.
    m_showCloseButton = show;
    auto bar = titleBar();
    auto button = bar ? bar->rightButton() : nullptr;
    if (!button)
        return;
    bar->setRightButtonVisible(show);
    if (show) {
        button->setImage(platform::Image::named("close_black"), platform::ControlState::Normal);
        button->setImage(platform::Image::named("close_blue"), platform::ControlState::Highlighted);
        button->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
    } else {
        button->setImage(nullptr, platform::ControlState::Normal);
        button->setImage(nullptr, platform::ControlState::Highlighted);
        button->setBackgroundImage(platform::Image::named("titlebar_icon_down"), platform::ControlState::Highlighted);
    }
}

void RQModalViewController::setTitle(std::string title)
{
    RQViewController::setTitle(std::move(title));
    // The title is read back from the base because the argument has been moved from.
    if (titleBar())
        titleBar()->setTitle(this->title(), false);
}

void RQModalViewController::viewDidLoad()
{
    RQViewController::viewDidLoad();
    view()->setBackgroundColor(RQColor::whiteColor());
    // The bar is used unchecked, so the base viewDidLoad has to run first.
    titleBar()->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    titleBar()->setTitle(title(), false);
}

} // namespace rider
