/*
 * Shows a mail's subject and body with Send and Cancel, and reports one outcome to a delegate. The
 * buttons call the content screen, which forwards to the composer through a weak pointer. send()
 * turns the current subject and body into a link for openURL(), and both buttons end in finish(),
 * which lets only the first result through. Set the subject and body before the view loads, as the
 * labels are filled once in viewDidLoad().
 */
#include "platform/ui/MailComposeViewController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComposerHeader.h"
#include "platform/ui/DeviceCapabilities.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

#include <utility>

namespace platform {

namespace {

constexpr double kMailMargin = 16;
constexpr double kMailHeaderHeight = 64; // The composer header's.
constexpr double kMailRowHeight = 36;

std::shared_ptr<Label> mailLabel(const Rect& frame, const std::string& text, const char* identifier)
{
    auto label = Label::create(frame);
    label->setText(text);
    label->setFont(Font::system(15));
    label->setBackgroundColor(Color::clear());
    if (identifier)
        label->setAccessibilityIdentifier(identifier);
    return label;
}

// The one screen of the composer: the header with Cancel and Send, the subject and the body.
class MailComposeContent final : public ViewController {
public:
    explicit MailComposeContent(std::weak_ptr<MailComposeViewController> composer)
        : m_composer(std::move(composer))
    {
    }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        auto composer = m_composer.lock();
        auto& root = *view();
        root.setBackgroundColor(Color::white());
        const double width = root.bounds().width();
        const double inner = width - 2 * kMailMargin;

        std::shared_ptr<Button> cancel;
        auto header = makeComposerHeader(width, "New Mail", MailComposeViewController::kCancelIdentifier, cancel);
        cancel->addTarget(this, &MailComposeContent::cancel, ControlEvent::TouchUpInside);
        root.addSubview(header);
        // On a 320-point width this is x = 320 - 16 - 74 = 230, and with its width of 80 the
        // button ends at 310, 10 points from the edge.
        auto send = Button::create({ width - kMailMargin - 74, 24, 80, 32 });
        send->setTitle("Send");
        send->setTitleColor(composerBlue());
        send->setAccessibilityIdentifier(MailComposeViewController::kSendIdentifier);
        send->addTarget(this, &MailComposeContent::send, ControlEvent::TouchUpInside);
        header->addSubview(send);

        // From here y runs down the screen: subject at 64, rule at 64 + 36 = 100, body at 100 + 12
        // = 112.
        double y = kMailHeaderHeight;
        root.addSubview(mailLabel({ kMailMargin, y, inner, kMailRowHeight },
            "Subject: " + (composer ? composer->subject() : std::string()), MailComposeViewController::kSubjectIdentifier));
        y += kMailRowHeight;
        auto rule = View::create();
        rule->setFrame({ kMailMargin, y, inner, 1 });
        rule->setBackgroundColor(Color::rgb(0.85, 0.85, 0.87));
        root.addSubview(rule);
        y += 12;
        auto body = mailLabel({ kMailMargin, y, inner, 0 }, composer ? composer->messageBody() : std::string(),
            MailComposeViewController::kBodyIdentifier);
        body->setNumberOfLines(0);
        body->setFrame({ kMailMargin, y, inner, body->sizeThatFits({ inner, 400 }).height });
        root.addSubview(body);
    }

private:
    void send()
    {
        if (auto composer = m_composer.lock())
            composer->send();
    }
    void cancel()
    {
        if (auto composer = m_composer.lock())
            composer->cancel();
    }

    // Weak because the composer is given this screen as its view controller; a strong pointer back
    // would form a cycle that keeps both alive.
    std::weak_ptr<MailComposeViewController> m_composer;
};

} // namespace

bool MailComposeViewController::canSendMail()
{
    return DeviceCapabilities::canSendMail();
}

std::string MailComposeViewController::mailtoLink(const std::string& subject, const std::string& body)
{
    static const UrlCharacterSet unreserved("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
    std::string query;
    for (const auto& [key, value] : { std::pair<const char*, const std::string&> { "subject", subject }, { "body", body } }) {
        if (value.empty())
            continue;
        // The first query gets "?" and the next "&". Subject "A & B" with body "Hi" gives
        // mailto:?subject=A%20%26%20B&body=Hi; left unencoded, the & in the subject would start
        // another query. Two empty strings give just mailto: with nothing after it.
        query += (query.empty() ? "?" : "&") + std::string(key) + "=" + percentEncode(value, unreserved);
    }
    return "mailto:" + query;
}

std::shared_ptr<MailComposeViewController> MailComposeViewController::create()
{
    // The shared pointer must exist first, as the content screen takes a weak pointer to it. A
    // composer built by its constructor alone starts with no screen.
    auto composer = std::make_shared<MailComposeViewController>();
    composer->setNavigationBarHidden(true);
    composer->setViewControllers({ std::make_shared<MailComposeContent>(composer) });
    return composer;
}

MailComposeViewController::MailComposeViewController() = default;

void MailComposeViewController::setSubject(std::string subject)
{
    m_subject = std::move(subject);
}

void MailComposeViewController::setMessageBody(std::string body, bool)
{
    m_body = std::move(body);
}

void MailComposeViewController::viewDidAppear(bool animated)
{
    NavigationController::viewDidAppear(animated);
    // Only the first appearance is announced, and it counts as used up even if no delegate was set
    // at the time.
    if (std::exchange(m_appeared, true))
        return;
    auto top = topViewController();
    if (auto navigationDelegate = delegate().lock(); navigationDelegate && top)
        navigationDelegate->navigationControllerDidShowViewController(*this, top, animated);
}

void MailComposeViewController::send()
{
    // Checked here as well as in finish(), since a second press would otherwise open the link
    // again before finish() could stop it.
    if (m_finished)
        return;
    const auto link = mailtoLink(m_subject, m_body);
    if (Application::shared().openURL(link)) {
        // Sent means that openURL() accepted the link; whether the mail goes out is not known
        // here.
        finish(MailComposeResult::Sent, std::nullopt);
        return;
    }
    finish(MailComposeResult::Failed, Error { "MFMailComposeErrorDomain", 1, "No mail program took the message", {} });
}

void MailComposeViewController::cancel()
{
    finish(MailComposeResult::Cancelled, std::nullopt);
}

void MailComposeViewController::finish(MailComposeResult result, std::optional<Error> error)
{
    // The flag is set before the delegate is called, so a send() or cancel() from inside that call
    // does nothing.
    if (std::exchange(m_finished, true))
        return;
    if (auto delegate = m_composeDelegate.lock())
        delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}

} // namespace platform
