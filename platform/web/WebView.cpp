#include "platform/web/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/WebResourceLoader.h"

namespace platform {

struct WebView::Page {
    std::shared_ptr<ScrollView> scroller;
};

std::shared_ptr<WebView> WebView::create(const Rect& frame)
{
    return std::make_shared<WebView>(frame);
}

WebView::WebView(const Rect& frame)
    : View(frame)
    , m_loader(WebResourceLoader::standard())
    , m_page(std::make_unique<Page>())
{
    m_page->scroller = ScrollView::create(bounds());
    addSubview(m_page->scroller);
}

WebView::~WebView() = default;

void WebView::setResourceLoader(std::shared_ptr<WebResourceLoader> loader)
{
    m_loader = loader ? std::move(loader) : WebResourceLoader::standard();
}

void WebView::loadHTMLString(std::string, std::optional<std::string>) { }
void WebView::loadRequest(HttpRequest) { }
void WebView::reload() { }
void WebView::stopLoading() { }
bool WebView::isLoading() const { return false; }
std::string WebView::title() const { return {}; }
double WebView::contentHeight() const { return 0; }
std::optional<std::string> WebView::evaluate(std::string_view) { return std::nullopt; }
void WebView::setOpaque(bool opaque) { m_opaque = opaque; }
bool WebView::openExternally(const std::string&) { return false; }
bool WebView::isExternallyOpenable(std::string_view) { return false; }
std::shared_ptr<ScrollView> WebView::scrollView() const { return m_page->scroller; }
void WebView::clickAt(Point) { }
void WebView::layoutSubviews() { View::layoutSubviews(); }

} // namespace platform
