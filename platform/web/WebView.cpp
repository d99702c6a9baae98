#include "platform/web/WebView.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/web/WebPageBuild.h"
#include "platform/web/WebPageContainer.h"
#include "platform/web/WebPageLimits.h"
#include "platform/web/WebResourceLoader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>

namespace platform {

namespace {

// A page that names style sheets which import others is fetched in rounds; this many at most.
constexpr int kWebViewStyleSheetRounds = 4;
constexpr const char* kWebViewBlankURL = "about:blank";

std::string webViewLowered(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// The scheme of `url`, lower-cased; empty when it has none.
std::string webViewScheme(std::string_view url)
{
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return {};
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other))
            return {};
    }
    return webViewLowered(url.substr(0, colon));
}

bool webViewIsFetchable(std::string_view url)
{
    const auto scheme = webViewScheme(url);
    return (scheme == "http" || scheme == "https") && Url::parse(url);
}

std::string webViewTag(const litehtml::element::ptr& element)
{
    const auto* tag = element ? element->get_tagName() : nullptr;
    return tag ? webViewLowered(tag) : std::string();
}

std::string webViewAttribute(const litehtml::element::ptr& element, const char* name)
{
    const auto* value = element->get_attr(name);
    return value ? value : "";
}

std::string webViewFormEncoded(std::string_view text)
{
    static const UrlCharacterSet allowed("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.*");
    std::string encoded;
    for (char c : text) {
        if (c == ' ')
            encoded += '+';
        else
            encoded += percentEncode(std::string_view(&c, 1), allowed);
    }
    return encoded;
}

// A picture of the page. Drawings (SVG) are made at the screen's scale so they stay sharp at the
// same size in points; bitmaps keep one pixel per point, as pages expect.
std::shared_ptr<Image> webViewPicture(std::string_view bytes)
{
    const auto start = bytes.find_first_not_of(" \t\r\n");
    const bool drawing = start != std::string_view::npos && bytes[start] == '<';
    return Image::fromData(bytes, drawing ? std::max(1.0, Screen::main().scale()) : 1.0);
}

// The request a form's submission makes; none when the submitter is in no form or the form's
// action names nothing.
std::optional<HttpRequest> webViewFormSubmission(WebPageContainer& container, const litehtml::element::ptr& submitter)
{
    auto form = submitter->parent();
    while (form && webViewTag(form) != "form")
        form = form->parent();
    if (!form)
        return std::nullopt;
    std::string fields;
    const auto add = [&fields](const std::string& name, const std::string& value) {
        if (!fields.empty())
            fields += '&';
        fields += webViewFormEncoded(name) + "=" + webViewFormEncoded(value);
    };
    auto controls = form->select_all("input");
    for (const auto& area : form->select_all("textarea"))
        controls.push_back(area);
    for (const auto& control : controls) {
        const auto name = webViewAttribute(control, "name");
        if (name.empty() || control->get_attr("disabled"))
            continue;
        if (webViewTag(control) == "textarea") {
            std::string text;
            control->get_text(text);
            add(name, text);
            continue;
        }
        const auto type = webViewLowered(webViewAttribute(control, "type"));
        if (type == "submit" || type == "image" || type == "button" || type == "reset" || type == "file") {
            if (control == submitter)
                add(name, webViewAttribute(control, "value"));
            continue;
        }
        if ((type == "checkbox" || type == "radio") && !control->get_attr("checked"))
            continue;
        const auto* value = control->get_attr("value");
        add(name, value ? value : (type == "checkbox" || type == "radio" ? "on" : ""));
    }
    if (webViewTag(submitter) == "button" && !webViewAttribute(submitter, "name").empty())
        add(webViewAttribute(submitter, "name"), webViewAttribute(submitter, "value"));

    auto action = container.resolve(webViewAttribute(form, "action"));
    if (action.empty())
        return std::nullopt;
    HttpRequest request;
    if (webViewLowered(webViewAttribute(form, "method")) == "post") {
        request.url = std::move(action);
        request.method = "POST";
        request.body = std::move(fields);
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    } else {
        const auto query = action.find_first_of("?#");
        request.url = action.substr(0, query) + "?" + fields;
    }
    return request;
}

} // namespace

// Draws the part of the page the scroll view shows. It covers the visible area and moves with the
// content offset, so a long page never needs a bitmap of its whole height.
class WebDocumentView final : public View {
public:
    explicit WebDocumentView(WebView::Page& page)
        : View(Rect {})
        , m_page(&page)
    {
    }
    void detach() { m_page = nullptr; }
    void draw(Context& context, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event&) override
    {
        if (!touches.empty())
            m_touchStart = touches.front()->locationInView(this);
    }
    void touchesEnded(const TouchSet& touches, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override { m_touchStart.reset(); }

private:
    WebView::Page* m_page; // Null once the web view is gone.
    std::optional<Point> m_touchStart;
};

// A link of the page, over its text: what assistive technology (and the headless host) finds by
// the link's words. A touch on it clicks the page there.
class WebLinkView final : public View {
public:
    WebLinkView(WebView::Page& page, const Rect& frame, std::string text)
        : View(frame)
        , m_page(&page)
    {
        setAccessibilityLabel(std::move(text));
        setAccessibilityTraits(AccessibilityTrait::Link);
        setIsAccessibilityElement(true);
    }
    void touchesEnded(const TouchSet& touches, const Event&) override;
    void detach() { m_page = nullptr; }

private:
    WebView::Page* m_page; // Null once the web view is gone.
};

struct WebView::Page final {
    class ScrollFollower final : public ScrollViewDelegate {
    public:
        explicit ScrollFollower(Page& page)
            : m_page(page)
        {
        }
        void scrollViewDidScroll(ScrollView&) override { m_page.followScroll(); }

    private:
        Page& m_page;
    };

    explicit Page(WebView& view)
        : owner(view)
    {
    }
    ~Page()
    {
        // The scroll view and its subviews may be held elsewhere a while longer.
        documentView->detach();
        for (auto& link : linkViews)
            link->detach();
    }

    void followScroll()
    {
        documentView->setFrame({ scroller->contentOffset(), scroller->bounds().size });
        documentView->setNeedsDisplay();
    }

    WebView& owner;
    std::shared_ptr<ScrollView> scroller;
    std::shared_ptr<WebDocumentView> documentView;
    std::shared_ptr<ScrollFollower> follower;
    std::vector<std::shared_ptr<WebLinkView>> linkViews;

    // The page shown: laid out on a worker, drawn here. The document goes before its container.
    std::unique_ptr<WebPageContainer> container;
    litehtml::document::ptr document;
    int laidOutWidth { -1 };
    // The text and base of the page shown or being built, its measure, and what it has fetched.
    std::string html;
    std::string baseURL;
    WebPageShape shape;
    std::map<std::string, std::string> styleSheets;
    std::map<std::string, std::shared_ptr<Image>> images;
    // Whether the page came from loadHTMLString (a reload shows the same text again).
    bool fromString { false };
    // Counts loads; an answer for an older one is dropped.
    std::uint64_t generation { 0 };
    bool loading { false };
    int pending { 0 };
    int styleSheetRound { 0 };
    bool imagesFetched { false };
    // Counts builds; only the latest one's page is taken. The one on its way, if any.
    std::uint64_t buildSerial { 0 };
    std::optional<std::uint64_t> buildInFlight;
    std::weak_ptr<Operation> buildOperation;
};

void WebDocumentView::draw(Context& context, const Rect&)
{
    const Rect bounds = this->bounds();
    if (!m_page)
        return;
    if (m_page->owner.isOpaque())
        context.fillRect(bounds, Color::white());
    if (!m_page->document || !m_page->container)
        return;
    const Point origin = frame().origin;
    context.save();
    context.translate(-origin.x, -origin.y);
    const litehtml::position clip(int(std::floor(origin.x)), int(std::floor(origin.y)),
        int(std::ceil(bounds.width())) + 1, int(std::ceil(bounds.height())) + 1);
    m_page->container->beginDrawing(context);
    m_page->document->draw(reinterpret_cast<litehtml::uint_ptr>(&context), 0, 0, &clip);
    m_page->container->endDrawing();
    context.restore();
}

void WebDocumentView::touchesEnded(const TouchSet& touches, const Event&)
{
    if (touches.empty() || !m_touchStart || !m_page)
        return;
    const Point end = touches.front()->locationInView(this);
    m_touchStart.reset();
    auto owner = std::static_pointer_cast<WebView>(m_page->owner.shared_from_this());
    owner->clickAt(convertPoint(end, owner.get()));
}

void WebLinkView::touchesEnded(const TouchSet& touches, const Event&)
{
    if (touches.empty() || !m_page)
        return;
    auto owner = std::static_pointer_cast<WebView>(m_page->owner.shared_from_this());
    const Point at = touches.front()->locationInView(this);
    // The middle of the link when the finger ended off it: the link was what it touched.
    owner->clickAt(convertPoint(bounds().contains(at) ? at : bounds().center(), owner.get()));
}

std::shared_ptr<WebView> WebView::create(const Rect& frame)
{
    auto view = std::make_shared<WebView>(frame);
    view->addPageViews();
    return view;
}

WebView::WebView(const Rect& frame)
    : View(frame)
    , m_loader(WebResourceLoader::shared())
    , m_page(std::make_unique<Page>(*this))
{
}

void WebView::addPageViews()
{
    m_page->scroller = ScrollView::create(bounds());
    m_page->scroller->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    m_page->follower = std::make_shared<Page::ScrollFollower>(*m_page);
    m_page->scroller->setDelegate(m_page->follower);
    m_page->documentView = std::make_shared<WebDocumentView>(*m_page);
    m_page->documentView->setFrame(bounds());
    m_page->scroller->addSubview(m_page->documentView);
    addSubview(m_page->scroller);
}

WebView::~WebView()
{
    // Answers and pages still on their way find a newer generation and nothing to call.
    ++m_page->generation;
    dropBuild();
}

void WebView::setResourceLoader(std::shared_ptr<WebResourceLoader> loader)
{
    m_loader = loader ? std::move(loader) : WebResourceLoader::shared();
}

void WebView::setOpaque(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    m_page->documentView->setNeedsDisplay();
}

std::shared_ptr<ScrollView> WebView::scrollView() const
{
    return m_page->scroller;
}

bool WebView::isLoading() const
{
    return m_page->loading;
}

std::string WebView::title() const
{
    return m_page->container ? m_page->container->title() : std::string();
}

double WebView::contentHeight() const
{
    if (!m_page->document)
        return 0;
    if (auto root = m_page->document->root()) {
        if (auto body = root->select_one("body"))
            return std::max(body->height() - body->margin_top() - body->margin_bottom(), 0);
    }
    return std::max(m_page->document->height(), 0);
}

std::optional<std::string> WebView::evaluate(std::string_view expression)
{
    std::string_view trimmed = expression;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!trimmed.empty() && isSpace(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && (isSpace(trimmed.back()) || trimmed.back() == ';'))
        trimmed.remove_suffix(1);
    if (trimmed == "document.title")
        return title();
    if (trimmed == "document.body.offsetHeight")
        return std::to_string(int(std::lround(contentHeight())));
    log("web view: no scripts run; only document.title and document.body.offsetHeight are answered, not \""
        + std::string(expression.substr(0, 80)) + "\"");
    return std::nullopt;
}

bool WebView::isExternallyOpenable(std::string_view url)
{
    const auto scheme = webViewScheme(url);
    if (scheme == "http" || scheme == "https")
        return Url::parse(url).has_value();
    if (scheme == "mailto")
        return url.size() > std::string_view("mailto:").size();
    return false;
}

bool WebView::openExternally(const std::string& url)
{
    if (!isExternallyOpenable(url)) {
        const auto scheme = webViewScheme(url);
        log("web view: refused to open a link outside the application (scheme \""
            + (scheme.empty() ? std::string("none") : scheme) + "\"): only http, https and mailto open");
        return false;
    }
    return Application::shared().openURL(url);
}

void WebView::loadHTMLString(std::string html, std::optional<std::string> baseURL)
{
    assertMainThread();
    HttpRequest request;
    request.url = baseURL && !baseURL->empty() ? *baseURL : kWebViewBlankURL;
    auto protector = shared_from_this(); // The delegate may let the view go.
    if (auto delegate = m_delegate.lock()) {
        if (!delegate->webViewShouldStartLoad(*this, request, WebNavigationType::Other))
            return;
    }
    showString(std::move(html), baseURL.value_or(std::string()), std::move(request));
}

void WebView::showString(std::string html, std::string baseURL, HttpRequest request)
{
    stopLoading();
    auto protector = shared_from_this();
    m_request = std::move(request);
    m_page->fromString = true;
    m_page->loading = true;
    const auto generation = m_page->generation;
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidStartLoad(*this);
    if (generation != m_page->generation)
        return; // The delegate started something else.
    showPage(std::move(html), std::move(baseURL));
}

void WebView::loadRequest(HttpRequest request)
{
    navigate(std::move(request), WebNavigationType::Other);
}

void WebView::reload()
{
    if (!m_request)
        return;
    if (m_page->fromString) {
        auto protector = shared_from_this();
        if (auto delegate = m_delegate.lock()) {
            if (!delegate->webViewShouldStartLoad(*this, *m_request, WebNavigationType::Reload))
                return;
        }
        std::string html = m_page->html;
        std::string base = m_request->url == kWebViewBlankURL ? std::string() : m_request->url;
        showString(std::move(html), std::move(base), *m_request);
        return;
    }
    navigate(*m_request, WebNavigationType::Reload);
}

void WebView::stopLoading()
{
    ++m_page->generation;
    m_page->pending = 0;
    m_page->loading = false;
    dropBuild();
}

void WebView::dropBuild()
{
    auto& page = *m_page;
    if (auto operation = page.buildOperation.lock())
        operation->cancel(); // Unless it has started; its page is dropped when it comes.
    page.buildOperation.reset();
    page.buildInFlight.reset();
    ++page.buildSerial;
}

void WebView::navigate(HttpRequest request, WebNavigationType type)
{
    assertMainThread();
    auto protector = shared_from_this();
    if (auto delegate = m_delegate.lock()) {
        if (!delegate->webViewShouldStartLoad(*this, request, type))
            return;
    }
    if (!webViewIsFetchable(request.url)) {
        // Nothing but web pages loads in place: a script, file or custom link allowed through
        // ends here, unrun and unopened.
        const auto scheme = webViewScheme(request.url);
        log("web view: nothing loads in place from a link of scheme \""
            + (scheme.empty() ? std::string("none") : scheme) + "\"");
        if (auto delegate = m_delegate.lock())
            delegate->webViewDidFailLoad(*this, urlError(kURLErrorUnsupportedURL, request.url));
        return;
    }
    stopLoading();
    m_request = request;
    m_page->fromString = false;
    m_page->loading = true;
    const auto generation = m_page->generation;
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidStartLoad(*this);
    if (generation != m_page->generation)
        return;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    m_loader->load(request, [weak, generation](const HttpResponse& response) {
        auto self = weak.lock();
        if (!self || self->m_page->generation != generation)
            return;
        if (response.error) {
            self->fail(*response.error);
            return;
        }
        self->showPage(response.body, response.url.empty() ? self->m_request->url : response.url);
    });
}

void WebView::fail(const Error& error)
{
    auto protector = shared_from_this();
    m_page->loading = false;
    ++m_page->generation;
    if (auto delegate = m_delegate.lock())
        delegate->webViewDidFailLoad(*this, error);
}

void WebView::refuse(const std::string& limit)
{
    log("web view: a page that " + limit + " is not shown");
    fail(urlError(kURLErrorDataLengthExceedsMaximum, m_request ? m_request->url : std::string(kWebViewBlankURL)));
}

void WebView::showPage(std::string html, std::string baseURL)
{
    auto& page = *m_page;
    page.styleSheets.clear();
    page.images.clear();
    page.styleSheetRound = 0;
    page.imagesFetched = false;
    // Measured on the worker too: a page past a limit is refused before the engine builds any of
    // it, and the page shown stays.
    startBuild({ .html = std::move(html), .baseURL = std::move(baseURL) }, BuildPurpose::Load);
}

void WebView::buildDocument(BuildPurpose purpose)
{
    auto& page = *m_page;
    const bool lastRound = purpose == BuildPurpose::Relayout || page.styleSheetRound >= kWebViewStyleSheetRounds;
    startBuild(
        { .html = page.html, .baseURL = page.baseURL, .shape = page.shape, .layOutWithoutMissingStyleSheets = lastRound },
        purpose);
}

void WebView::startBuild(WebPageBuildOrder order, BuildPurpose purpose)
{
    auto& page = *m_page;
    dropBuild();
    order.styleSheets = page.styleSheets;
    order.images = page.images;
    order.viewport = bounds().size;
    const auto serial = page.buildSerial;
    const auto generation = page.generation;
    page.buildInFlight = serial;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // Parsing, styling and laying out a page at the limits takes several frames: a worker does
    // it, and the main thread takes the finished page from the run loop and only draws it.
    page.buildOperation = OperationQueue::global(OperationQueue::Priority::Default)->addOperation(
        [weak, serial, generation, purpose, order = std::move(order)]() mutable {
            auto built = std::make_shared<WebBuiltPage>(buildWebPage(std::move(order)));
            dispatchAsyncMain([weak, serial, generation, purpose, built] {
                auto self = weak.lock();
                if (!self || self->m_page->buildSerial != serial || self->m_page->generation != generation)
                    return; // A newer build or load, or none at all, wants it no more.
                self->m_page->buildInFlight.reset();
                self->m_page->buildOperation.reset();
                self->receive(*built, purpose);
            });
        });
}

void WebView::receive(WebBuiltPage& built, BuildPurpose purpose)
{
    auto& page = *m_page;
    if (built.pageOverLimit) {
        refuse(*built.pageOverLimit);
        return;
    }
    page.html = std::move(built.html);
    page.baseURL = std::move(built.baseURL);
    page.shape = built.shape;
    if (built.styleOverLimit) {
        // Its style sheets went past a limit: nothing of the page is shown.
        showBuilt(WebBuiltPage {});
        refuse(*built.styleOverLimit);
        return;
    }
    if (!built.missingStyleSheets.empty()) {
        ++page.styleSheetRound;
        fetch(built.missingStyleSheets, /*styleSheets*/ true);
        return;
    }
    if (built.width != webPageLayoutWidth(bounds().width())) {
        // The view changed its width while the page was laid out: again, at the new width.
        buildDocument(purpose);
        return;
    }
    auto images = std::move(built.missingImages);
    showBuilt(std::move(built));
    if (purpose != BuildPurpose::Load || !page.loading)
        return;
    if (!images.empty() && !page.imagesFetched) {
        page.imagesFetched = true;
        fetch(images, /*styleSheets*/ false);
        return;
    }
    finishSoon();
}

void WebView::showBuilt(WebBuiltPage built)
{
    auto& page = *m_page;
    // The document gives its fonts back to its container as it goes, so it goes first.
    page.document = std::move(built.document);
    page.container = std::move(built.container);
    page.laidOutWidth = page.document ? built.width : -1;
    page.scroller->setContentSize({ bounds().width(), page.document ? built.height : 0.0 });
    page.followScroll();
    for (auto& view : page.linkViews)
        view->removeFromSuperview();
    page.linkViews.clear();
    for (auto& link : built.links) {
        auto view = std::make_shared<WebLinkView>(page, link.box, std::move(link.text));
        page.scroller->addSubview(view);
        page.linkViews.push_back(std::move(view));
    }
}

void WebView::fetch(const std::vector<std::string>& urls, bool styleSheets)
{
    auto& page = *m_page;
    page.pending = int(urls.size());
    const auto generation = page.generation;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    for (const auto& url : urls) {
        HttpRequest request;
        request.url = url;
        m_loader->load(request, [weak, generation, url, styleSheets](const HttpResponse& response) {
            auto self = weak.lock();
            if (!self || self->m_page->generation != generation)
                return;
            auto& page = *self->m_page;
            const bool arrived = !response.error && response.statusCode / 100 == 2;
            if (styleSheets) {
                page.styleSheets[url] = arrived ? response.body : std::string();
            } else {
                // A picture that is missing or no picture leaves its place empty; the page goes on.
                page.images[url] = arrived ? webViewPicture(response.body) : nullptr;
            }
            if (--page.pending > 0)
                return;
            self->buildDocument(BuildPurpose::Load);
        });
        if (generation != page.generation)
            return; // An answer given at once ended this load.
    }
}

void WebView::finishSoon()
{
    const auto generation = m_page->generation;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared_from_this());
    // Delegates hear of the finish from the run loop, never from inside a load call of theirs.
    dispatchAsyncMain([weak, generation] {
        auto self = weak.lock();
        if (!self || self->m_page->generation != generation || !self->m_page->loading)
            return;
        self->m_page->loading = false;
        if (auto delegate = self->m_delegate.lock())
            delegate->webViewDidFinishLoad(*self);
    });
}

void WebView::layoutSubviews()
{
    View::layoutSubviews();
    auto& page = *m_page;
    // A page shown at another width is laid out again on the worker; until it comes back, the
    // page as it was stays. A build on its way looks at the width when it arrives, and a page
    // whose style sheets are still coming is not the one shown.
    const bool shownIsCurrent = !page.loading || page.imagesFetched;
    const bool otherWidth = page.laidOutWidth != webPageLayoutWidth(bounds().width());
    if (page.document && !page.buildInFlight && shownIsCurrent && otherWidth)
        buildDocument(BuildPurpose::Relayout);
    page.followScroll();
}

void WebView::clickAt(Point point)
{
    assertMainThread();
    auto& page = *m_page;
    if (!page.document)
        return;
    const Point inContent = convertPoint(point, page.scroller.get());
    const int x = int(std::floor(inContent.x));
    const int y = int(std::floor(inContent.y));
    const int clientX = int(std::floor(point.x));
    const int clientY = int(std::floor(point.y));
    auto root = page.document->root();
    auto hit = root ? root->get_element_by_point(x, y, clientX, clientY) : nullptr;
    for (auto element = hit; element; element = element->parent()) {
        const auto tag = webViewTag(element);
        if (tag == "a" && element->get_attr("href")) {
            auto url = page.container->resolve(webViewAttribute(element, "href"));
            if (url.empty())
                return; // A relative link on a page without a base names nothing.
            HttpRequest request;
            request.url = std::move(url);
            navigate(std::move(request), WebNavigationType::LinkClicked);
            return;
        }
        if (tag == "button" || tag == "input") {
            const auto type = webViewLowered(webViewAttribute(element, "type"));
            const bool submits = tag == "button" ? (type.empty() || type == "submit") : (type == "submit" || type == "image");
            if (!submits)
                return;
            if (auto submission = webViewFormSubmission(*page.container, element))
                navigate(std::move(*submission), WebNavigationType::FormSubmitted);
            return;
        }
    }
}

} // namespace platform
