/*
 * Loads the HTML of each page of a message into its own web view and has the page's script tell
 * its height, which goes to the module. createWebviews counts the pages in a group, while
 * createWebviewForPage makes the view, stores it in the module and hands it to a load object, the
 * view's delegate until it is measured. A shared table keeps the load objects alive and lets a
 * second request for a page join the first. Finish, failure and time limit all lead to measure(),
 * which runs the waiting completions.
 */
#include "rider/Messages/RQMessageModulePages.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/web/WebView.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"

#include <charconv>
#include <map>
#include <vector>

namespace rider {

namespace {

// One page on its way: counts the loads of its web view and measures the module when the last
// one ends, however it ends.
class RQMessagePageLoad final : public platform::WebViewDelegate, public std::enable_shared_from_this<RQMessagePageLoad> {
public:
    RQMessagePageLoad(std::weak_ptr<RQMessageModule> module, std::shared_ptr<platform::WebView> webView)
        : m_module(std::move(module))
        , m_webView(std::move(webView))
    {
    }

    void addCompletion(std::function<void()> completion)
    {
        if (completion)
            m_completions.push_back(std::move(completion));
    }
    void start(const std::string& html);

    void webViewDidStartLoad(platform::WebView&) override { ++m_loads; }
    void webViewDidFinishLoad(platform::WebView&) override { loadEnded(); }
    void webViewDidFailLoad(platform::WebView&, const platform::Error&) override { loadEnded(); }

private:
    void loadEnded()
    {
        // A failure may come with no start before it; the count then stays at 0 and the page is
        // measured at once. Two starts need two ends: 2, 1, 0.
        if (m_loads > 0)
            --m_loads;
        if (m_loads == 0)
            measure();
    }
    void measure();

    std::weak_ptr<RQMessageModule> m_module;
    std::shared_ptr<platform::WebView> m_webView;
    std::vector<std::function<void()>> m_completions;
    std::shared_ptr<platform::DelayedBlock> m_timeLimit;
    int m_loads { 0 };
};

// The pages still loading, by web view: they hold their own delegates until measured.
struct RQMessagePagesLoading {
    // The key is a bare pointer, which stays valid because the load it leads to owns the web view.
    std::map<const platform::WebView*, std::shared_ptr<RQMessagePageLoad>> loads;
};

std::shared_ptr<RQMessagePageLoad> loadingPage(const platform::WebView* webView)
{
    auto& loads = platform::SharedInstances::get<RQMessagePagesLoading>()->loads;
    const auto found = loads.find(webView);
    return found == loads.end() ? nullptr : found->second;
}

void RQMessagePageLoad::start(const std::string& html)
{
    // This entry is the owner: the delegate and the time limit hold the load weakly, so without it
    // the load would be gone once createWebviewForPage returns.
    platform::SharedInstances::get<RQMessagePagesLoading>()->loads[m_webView.get()] = shared_from_this();
    m_webView->setDelegate(std::weak_ptr<platform::WebViewDelegate>(shared_from_this()));
    // A page that never finishes counts as loaded once its time is up.
    m_timeLimit = platform::dispatchAfterMain(RQMessageModulePages::kPageLoadTimeLimit,
        [weak = weak_from_this()] {
            if (auto load = weak.lock()) {
                load->m_webView->stopLoading();
                load->m_loads = 0;
                load->measure();
            }
        });
    m_webView->loadHTMLString(html, std::nullopt);
}

void RQMessagePageLoad::measure()
{
    // Erasing the table's entry below may drop the last owner; this keeps the object until its
    // completions have run.
    auto self = shared_from_this();
    if (m_timeLimit)
        m_timeLimit->cancel();
    platform::SharedInstances::get<RQMessagePagesLoading>()->loads.erase(m_webView.get());
    m_webView->setDelegate({});

    std::uint64_t height = 0;
    if (const auto offsetHeight = m_webView->evaluate("document.body.offsetHeight")) {
        long long value = 0;
        const auto* end = offsetHeight->data() + offsetHeight->size();
        // The leading whole number is taken, so "120.5" gives 120. No answer, no number, or a
        // value of 0 or less leaves the height at 0.
        if (std::from_chars(offsetHeight->data(), end, value).ec == std::errc {} && value > 0)
            height = static_cast<std::uint64_t>(value);
    }
    // One height for the whole module: the page measured last gives it.
    if (auto module = m_module.lock())
        module->setHeight(height);
    auto frame = m_webView->frame();
    frame.size.height = static_cast<double>(height);
    m_webView->setFrame(frame);
    m_webView->removeFromSuperview();

    // Moved out before they run, so a second measure() has none to repeat. The load has already
    // left the table, so a completion that asks for this page again is answered through the main
    // queue.
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion();
}

// Counts the pages of one message down to its completion.
struct RQMessagePageGroup {
    // Starts at 1 for createWebviews itself, so that pages measured while it still hands out
    // others cannot reach 0. Four pages make 5, and the fifth leave() posts done.
    std::size_t pending { 1 };
    std::function<void()> done;
    void leave()
    {
        if (--pending == 0 && done)
            platform::dispatchAsyncMain(std::move(done));
    }
};

} // namespace

void RQMessageModulePages::install()
{
    RQMessage::setPageLoader([](RQMessage& message, std::function<void()> loaded) {
        createWebviews(message, std::move(loaded));
    });
}

void RQMessageModulePages::createWebviews(RQMessage& message, std::function<void()> loaded)
{
    auto group = std::make_shared<RQMessagePageGroup>();
    group->done = std::move(loaded);
    for (const auto& module : message.modules()) {
        const auto pages = module->content() ? module->content()->size() : 0;
        for (std::size_t page = 0; page < pages; ++page) {
            ++group->pending;
            createWebviewForPage(*module, page, static_cast<double>(RQMessage::width()), [group] { group->leave(); });
        }
    }
    group->leave();
}

void RQMessageModulePages::createWebviewForPage(
    RQMessageModule& module, std::size_t page, double width, std::function<void()> measured)
{
    // A page still loading takes one more completion; one already measured answers on a later
    // turn.
    if (auto existing = webviewForPage(module, page)) {
        if (auto load = loadingPage(existing.get()))
            load->addCompletion(std::move(measured));
        else if (measured)
            platform::dispatchAsyncMain(std::move(measured));
        return;
    }
    auto webView = platform::WebView::create(platform::Rect(0, 0, width, 1));
    webView->setOpaque(false);
    webView->setBackgroundColor(platform::Color::clear());
    webView->setHidden(true);
    webView->setTag(static_cast<int>(page));
    // Stored before loading starts, so that a repeated request finds it above.
    module.setWebviewForPage(page, webView);

    const auto& content = module.content();
    const std::string html = content && page < content->size() ? (*content)[page] : std::string();
    auto load = std::make_shared<RQMessagePageLoad>(module.weakAs<RQMessageModule>(), webView);
    load->addCompletion(std::move(measured));
    load->start(html);
}

std::shared_ptr<platform::WebView> RQMessageModulePages::webviewForPage(const RQMessageModule& module, std::size_t page)
{
    return std::dynamic_pointer_cast<platform::WebView>(module.webviewForPage(page));
}

} // namespace rider
