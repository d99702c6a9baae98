/*
 * Supplies the request screen with its message button and message cards by filling the factories
 * of the shared seam. The screen knows these views through small interfaces, and the classes here
 * wrap the concrete views and pass calls on to them. One card builds its own plain layout instead,
 * from the message's title text, and reports a tap on its close button to a weakly held delegate.
 * Installation has to run before the screen asks the seam for a view.
 */
#include "rider/App/RQRequestScreenMessageViews.h"

#include "rider/Messages/RQMessageMapViewButton.h"
#include "rider/Messages/RQMessageModulePages.h"
#include "rider/Messages/RQMessageView.h"
#include "rider/Messages/RQMessagesViewDelegate.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cctype>

namespace rider {

namespace {

constexpr double kInset = 16;
constexpr double kCloseSize = 44;
constexpr double kCaptionHeight = 16;
constexpr unsigned kPlainButtonStyle = 8;

// Adapts the map's button to the screen's interface. The adapter and the view tree may both hold
// the button, so dropping the adapter does not by itself take the button off the map.
class MessageMapViewButton final : public RQRequestScreenMessageButton {
public:
    explicit MessageMapViewButton(const platform::Rect& frame)
        : m_button(RQMessageMapViewButton::create(frame))
    {
    }
    std::shared_ptr<platform::View> view() override { return m_button; }
    std::optional<std::string> mobileMessageID() const override { return m_button->mobileMessageID(); }
    void setMobileMessageID(std::optional<std::string> id) override { m_button->setMobileMessageID(std::move(id)); }
    std::string text() const override { return m_button->text(); }
    void setText(const std::string& text) override { m_button->setText(text); }
    void setDelegate(std::weak_ptr<RQMessageMapViewButtonDelegate> d) override { m_button->setDelegate(std::move(d)); }

private:
    std::shared_ptr<RQMessageMapViewButton> m_button;
};

// The message card as the request screen holds it.
class MessageCard final : public RQRequestScreenMessageCard {
public:
    MessageCard(const platform::Rect& frame, const std::shared_ptr<RQMessage>& message)
        : m_view(RQMessageView::create(frame, message))
    {
    }
    std::shared_ptr<platform::View> view() override { return m_view; }
    std::shared_ptr<RQMessage> message() const override { return m_view->message(); }
    void setDelegate(std::weak_ptr<RQMessagesViewDelegate> d) override { m_view->setDelegate(std::move(d)); }
    void setPresentingViewController(std::weak_ptr<platform::ViewController> screen) override
    {
        m_view->setPresentingViewController(std::move(screen));
    }
    void setHideHeader(bool hide) override { m_view->setHideHeader(hide); }
    void createView() override { m_view->createView(); }
    void changeHeaderNativeOpenCloseViewToClose() override { m_view->changeHeaderNativeOpenCloseViewToClose(); }

private:
    std::shared_ptr<RQMessageView> m_view;
};

// The stand-in card: the message's title and a close control on a white card of the message's
// width, captioned with the class it stands for.
class MessageCardStandIn final : public platform::Object, public RQRequestScreenMessageCard {
public:
    MessageCardStandIn(const platform::Rect& frame, std::shared_ptr<RQMessage> message)
        : m_message(std::move(message))
        , m_card(platform::View::create(frame))
    {
    }

    // The card view exists from construction, but it stays empty until createView() has run.
    std::shared_ptr<platform::View> view() override { return m_card; }
    std::shared_ptr<RQMessage> message() const override { return m_message; }
    void setDelegate(std::weak_ptr<RQMessagesViewDelegate> d) override { m_delegate = std::move(d); }
    // This card presents nothing itself, so it keeps no screen.
    void setPresentingViewController(std::weak_ptr<platform::ViewController>) override { }
    void setHideHeader(bool hide) override { m_hideHeader = hide; }
    // Builds the content from the state at the time of the call. setHideHeader() has to come
    // earlier, since the flag is read here and nowhere else, and a second call would add a second
    // set of labels and buttons on top of the first.
    void createView() override
    {
        auto frame = m_card->frame();
        frame.size.width = static_cast<double>(RQMessage::width());
        m_card->setFrame(frame);
        m_card->setBackgroundColor(platform::Color::white());
        m_card->layer()->setCornerRadius(4);
        m_card->setAccessibilityIdentifier("RQMessageView");

        const double width = frame.width();
        // With a card of 300 by 200 the title gets 300 - 32 - 44 = 224 points of width, ending 16
        // short of the close button, and 200 - 32 - 16 = 152 of height. The max keeps the height
        // from going negative on a card lower than 48.
        m_title = platform::Label::create(platform::Rect(kInset, kInset, width - 2 * kInset - kCloseSize,
            std::max(0.0, frame.height() - 2 * kInset - kCaptionHeight)));
        m_title->setFont(RQFont::book16());
        m_title->setTextColor(RQColor::tavoBlack100());
        m_title->setNumberOfLines(0);
        m_title->setText(m_hideHeader ? std::string() : RQMessageStandInTitle(*m_message));
        // The title reads from the top of the card, as a header does.
        auto titleFrame = m_title->frame();
        // Shrinks the label to its text but never lets it grow past the space worked out above, so
        // a long title is cut rather than run into the caption.
        titleFrame.size.height
            = std::min(titleFrame.height(), m_title->sizeThatFits(platform::Size { titleFrame.width(), titleFrame.height() }).height);
        m_title->setFrame(titleFrame);
        m_card->addSubview(m_title);

        // On a card 200 high the caption starts at 200 - 16 - 16 + 6 = 174 and ends at 190, clear
        // of the title, which ends at 168 at the latest.
        auto caption = platform::Label::create(
            platform::Rect(kInset, frame.height() - kInset - kCaptionHeight + 6, width - 2 * kInset, kCaptionHeight));
        caption->setFont(RQFont::book10());
        caption->setTextColor(RQColor::tavoGrey120());
        caption->setText("RQMessageView");
        m_card->addSubview(caption);

        m_close = RQButton::buttonWithStyle(kPlainButtonStyle);
        m_close->setFrame(platform::Rect(width - kCloseSize, 0, kCloseSize, kCloseSize));
        m_close->setTitle("\u00d7", platform::ControlState::Normal);
        m_close->setTitleColor(RQColor::tavoBlack100(), platform::ControlState::Normal);
        m_close->setAccessibilityLabel(localized("close"));
        m_close->setAccessibilityIdentifier("message close button");
        m_close->addTarget(this, &MessageCardStandIn::closeTapped, platform::ControlEvent::TouchUpInside);
        m_card->addSubview(m_close);
    }
    // The card has no open control to change: its one button already closes.
    void changeHeaderNativeOpenCloseViewToClose() override { }

private:
    void closeTapped()
    {
        // The delegate is told which card by its view, and removing the card is left to it. With
        // the delegate gone the tap does nothing.
        if (auto d = m_delegate.lock())
            d->closeButtonForMessageView(*m_card);
    }

    std::shared_ptr<RQMessage> m_message;
    std::shared_ptr<platform::View> m_card;
    std::shared_ptr<platform::Label> m_title;
    std::shared_ptr<RQButton> m_close;
    std::weak_ptr<RQMessagesViewDelegate> m_delegate;
    bool m_hideHeader { false };
};

} // namespace

// Reads the first content string of the first module in one pass. A tag counts as a space, so
// "<h1>Hi <b>there</b></h1>" gives "Hi there" and "a<b>b</b>" gives "a b". Entities stay as
// written, and a "<" that is never closed drops the rest of the text.
std::string RQMessageStandInTitle(const RQMessage& message)
{
    if (message.modules().empty())
        return {};
    const auto& content = message.modules().front()->content();
    if (!content || content->empty())
        return {};
    std::string text;
    bool inTag = false;
    bool space = false;
    for (char c : content->front()) {
        if (c == '<') {
            inTag = true;
            space = true;
            continue;
        }
        if (inTag) {
            inTag = c != '>';
            continue;
        }
        // The cast matters: isspace is undefined for a negative char, which bytes of UTF-8 text
        // can be.
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            continue;
        }
        // A pending space is written just before the next visible character, which is why runs
        // collapse to one and none is left at either end.
        if (space && !text.empty())
            text += ' ';
        space = false;
        text += c;
    }
    return text;
}

void RQInstallRequestScreenMessageViews()
{
    auto& seam = RQRequestScreenSeam::shared();
    seam.makeMessageMapViewButton = [](const platform::Rect& frame) {
        return std::static_pointer_cast<RQRequestScreenMessageButton>(std::make_shared<MessageMapViewButton>(frame));
    };
    // No message gives no card, because createView() dereferences the message without a check.
    seam.makeMessageViewStandIn = [](const platform::Rect& frame, const std::shared_ptr<RQMessage>& message) {
        return message ? std::static_pointer_cast<RQRequestScreenMessageCard>(std::make_shared<MessageCardStandIn>(frame, message))
                       : nullptr;
    };
    seam.makeMessageView = [](const platform::Rect& frame, const std::shared_ptr<RQMessage>& message) {
        return message ? std::static_pointer_cast<RQRequestScreenMessageCard>(std::make_shared<MessageCard>(frame, message))
                       : nullptr;
    };
    RQMessageModulePages::install();
}

} // namespace rider
