/*
 * Shows a message with Send and Cancel, and turns the first of the two into a single result for
 * the delegate. The content screen fills its labels from the composer when its view loads and
 * passes taps back through a weak pointer. send() builds the link with smsLink(), offers it to the
 * application and maps the answer to sent or failed, while cancel() goes straight to finish(). The
 * m_finished flag, shared by these paths, makes later taps do nothing.
 */
#include "platform/ui/MessageComposeViewController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComposerHeader.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

constexpr double kMargin = 16;
constexpr double kHeaderHeight = 64;
constexpr double kRowHeight = 36;
constexpr double kSendButtonHeight = 44;

Color composerGrey()
{
    return Color::rgb(0.45, 0.45, 0.47);
}

// The separator goes in only once there is text before it: "a" and "b" with ", " give "a, b", and
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

// The one screen of the composer: the header with Cancel, the recipients, the body and Send.
class MessageComposeContent final : public ViewController {
public:
    // Weak, because the composer holds this screen on its stack, and a strong pointer back would
    // keep both alive for good.
    explicit MessageComposeContent(std::weak_ptr<MessageComposeViewController> composer)
        : m_composer(std::move(composer))
    {
    }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        // Recipients and body are copied into the labels once, here, while send() reads the
        // composer's current values. Both must be set before the view loads for the screen to show
        // what is sent.
        auto composer = m_composer.lock();
        auto& root = *view();
        root.setBackgroundColor(Color::white());
        const double width = root.bounds().width();
        const double inner = width - 2 * kMargin;

        std::shared_ptr<Button> cancel;
        root.addSubview(makeComposerHeader(width, "New Message", MessageComposeViewController::kCancelIdentifier, cancel));
        cancel->addTarget(this, &MessageComposeContent::cancel, ControlEvent::TouchUpInside);

        double y = kHeaderHeight;
        auto to = Label::create({ kMargin, y, 32, kRowHeight });
        to->setText("To:");
        to->setFont(Font::system(15));
        to->setTextColor(composerGrey());
        to->setBackgroundColor(Color::clear());
        root.addSubview(to);
        auto recipients = Label::create({ kMargin + 32, y, inner - 32, kRowHeight });
        recipients->setText(composer ? joined(composer->recipients(), ", ") : std::string());
        recipients->setFont(Font::system(15));
        recipients->setBackgroundColor(Color::clear());
        recipients->setAccessibilityIdentifier(MessageComposeViewController::kRecipientsIdentifier);
        root.addSubview(recipients);
        y += kRowHeight;
        auto rule = View::create();
        rule->setFrame({ kMargin, y, inner, 1 });
        rule->setBackgroundColor(Color::rgb(0.85, 0.85, 0.87));
        root.addSubview(rule);
        y += 12;

        // The body in a bubble as wide as it needs, up to the row; no bubble without a body.
        auto body = Label::create();
        body->setText(composer ? composer->body() : std::string());
        body->setFont(Font::system(15));
        body->setNumberOfLines(0);
        body->setBackgroundColor(Color::clear());
        body->setAccessibilityIdentifier(MessageComposeViewController::kBodyIdentifier);
        // The bubble keeps 12 points on each side of the text, hence inner - 24. A body fitted at
        // 100 by 18 gets a bubble 124 by 34.
        const auto fitted = body->sizeThatFits({ inner - 24, 400 });
        auto bubble = View::create();
        bubble->setFrame({ kMargin, y, std::min(inner, fitted.width + 24), fitted.height + 16 });
        bubble->setBackgroundColor(Color::rgb(0.91, 0.91, 0.93));
        bubble->layer()->setCornerRadius(14);
        body->setFrame({ 12, 8, fitted.width, fitted.height });
        bubble->addSubview(body);
        root.addSubview(bubble);
        // Only a visible bubble moves y on. Without a body, Send takes the bubble's place at 64 +
        // 36 + 12 = 112; under a bubble 34 high it starts at 112 + 34 + 16 = 162.
        if (body->text().empty())
            bubble->setHidden(true);
        else
            y += bubble->frame().height() + 16;

        auto send = Button::create({ kMargin, y, inner, kSendButtonHeight });
        send->setTitle("Send");
        send->setTitleColor(Color::white());
        send->setBackgroundColor(composerBlue());
        send->layer()->setCornerRadius(8);
        send->setAccessibilityIdentifier(MessageComposeViewController::kSendIdentifier);
        send->addTarget(this, &MessageComposeContent::send, ControlEvent::TouchUpInside);
        root.addSubview(send);
    }

private:
    void send()
    {
        // The locked pointer keeps the composer alive through the call, even if its delegate lets
        // go of it on hearing the result.
        if (auto composer = m_composer.lock())
            composer->send();
    }
    void cancel()
    {
        if (auto composer = m_composer.lock())
            composer->cancel();
    }

    std::weak_ptr<MessageComposeViewController> m_composer;
};

} // namespace

bool MessageComposeViewController::canSendText()
{
    return DeviceCapabilities::canSendText();
}

// Recipients "+1 (555) 0199" and "abc" with the body "Hi there" give
// "sms:+15550199?body=Hi%20there": the second recipient has no dialable character and drops out,
// so it leaves no stray comma.
std::string MessageComposeViewController::smsLink(const std::vector<std::string>& recipients, const std::string& body)
{
    std::vector<std::string> numbers;
    for (const auto& recipient : recipients) {
        std::string number;
        std::copy_if(recipient.begin(), recipient.end(), std::back_inserter(number),
            [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#'; });
        // "*" and "#" pass the filter above but are not in this set, so they are percent-encoded.
        // A bare "#" would start the link's fragment and cut off what follows.
        if (!number.empty())
            numbers.push_back(percentEncode(number, UrlCharacterSet("0123456789+")));
    }
    std::string link = "sms:" + joined(numbers, ",");
    if (!body.empty()) {
        static const UrlCharacterSet unreserved(
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
        link += "?body=" + percentEncode(body, unreserved);
    }
    return link;
}

// The content screen needs a weak pointer to the composer, so the composer must already be owned
// by a shared pointer when the stack is filled. The constructor alone leaves the stack empty.
std::shared_ptr<MessageComposeViewController> MessageComposeViewController::create()
{
    auto composer = std::make_shared<MessageComposeViewController>();
    composer->setNavigationBarHidden(true);
    composer->setViewControllers({ std::make_shared<MessageComposeContent>(composer) });
    return composer;
}

MessageComposeViewController::MessageComposeViewController() = default;

void MessageComposeViewController::setRecipients(std::vector<std::string> recipients)
{
    m_recipients = std::move(recipients);
}

void MessageComposeViewController::setBody(std::string body)
{
    m_body = std::move(body);
}

// The base class puts up its first screen while loading the view, without a transition and so
// without a word to the navigation delegate. This makes that call on the first appearance; the
// exchange returns the old flag, so later appearances stop there.
void MessageComposeViewController::viewDidAppear(bool animated)
{
    NavigationController::viewDidAppear(animated);
    if (std::exchange(m_appeared, true))
        return;
    auto top = topViewController();
    if (auto navigationDelegate = delegate().lock(); navigationDelegate && top)
        navigationDelegate->navigationControllerDidShowViewController(*this, top, animated);
}

void MessageComposeViewController::send()
{
    // finish() has the same check, but by then the link would have been opened a second time.
    if (m_finished)
        return;
    const bool handedOver = Application::shared().openURL(smsLink(m_recipients, m_body));
    finish(handedOver ? MessageComposeResult::Sent : MessageComposeResult::Failed);
}

void MessageComposeViewController::cancel()
{
    finish(MessageComposeResult::Cancelled);
}

void MessageComposeViewController::finish(MessageComposeResult result)
{
    if (m_finished)
        return;
    // Set before the delegate is called, so a send() or cancel() made from inside that call is
    // ignored.
    m_finished = true;
    if (auto delegate = m_composeDelegate.lock())
        delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

} // namespace platform
