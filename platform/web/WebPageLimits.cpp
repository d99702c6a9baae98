#include "platform/web/WebPageLimits.h"

#include <algorithm>
#include <array>
#include <vector>

namespace platform {

namespace {

// Follows the HTML parser's stack of open elements and its list of formatting elements closely
// enough to bound what it builds: tags are read as its tokenizer reads them, end tags close only
// what the parser would close, and formatting elements closed early come back (cloned) before
// the next text or tag, as they do in the parser.

bool webLimitsIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool webLimitsIsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char webLimitsLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

template <std::size_t N>
bool webLimitsIsOneOf(std::string_view name, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 15> kWebLimitsVoid { "area", "base", "br", "col", "embed", "hr", "img", "input",
    "link", "meta", "param", "source", "track", "wbr", "keygen" };
constexpr std::array<std::string_view, 14> kWebLimitsFormatting { "a", "b", "big", "code", "em", "font", "i", "nobr",
    "s", "small", "strike", "strong", "tt", "u" };
// Elements whose text is not markup (outside SVG and MathML). The parser runs without scripts,
// so a noscript element's text is markup.
constexpr std::array<std::string_view, 9> kWebLimitsRawText { "script", "style", "textarea", "title", "xmp",
    "iframe", "noembed", "noframes", "plaintext" };
// Elements that start a marker in the formatting list and end a scope for end tags.
constexpr std::array<std::string_view, 7> kWebLimitsMarkers { "td", "th", "caption", "applet", "object", "marquee",
    "template" };
// End tags do not reach past these.
constexpr std::array<std::string_view, 17> kWebLimitsScopes { "td", "th", "caption", "applet", "object", "marquee",
    "template", "table", "html", "svg", "math", "foreignobject", "desc", "mi", "mo", "mn", "ms" };
// Inside SVG or MathML these leave for HTML, where a "/>" closes nothing.
constexpr std::array<std::string_view, 44> kWebLimitsBreakOut { "b", "big", "blockquote", "body", "br", "center",
    "code", "dd", "div", "dl", "dt", "em", "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li",
    "listing", "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub", "sup",
    "table", "tt", "u", "ul", "var" };
// Parts of a table, which the parser completes (a row outside a body gets one).
constexpr std::array<std::string_view, 7> kWebLimitsTable { "tr", "td", "th", "tbody", "thead", "tfoot", "col" };
// Start tags before which the parser does not bring back closed formatting elements.
constexpr std::array<std::string_view, 26> kWebLimitsNoReconstruct { "li", "dd", "dt", "plaintext", "hr", "param",
    "source", "track", "textarea", "iframe", "noembed", "html", "head", "body", "base", "link", "meta", "script",
    "style", "template", "title", "noframes", "caption", "colgroup", "frameset", "form" };
// Elements that neither the parser's misnesting repair treats as blocks (a formatting element's
// end tag closes them with it).
constexpr std::array<std::string_view, 21> kWebLimitsPhrasing { "span", "label", "abbr", "cite", "dfn", "kbd", "mark",
    "q", "samp", "sub", "sup", "time", "var", "bdi", "bdo", "data", "output", "ins", "del", "rb", "rp" };
// Where SVG or MathML holds HTML again.
constexpr std::array<std::string_view, 8> kWebLimitsIntegration { "foreignobject", "desc", "title", "mi", "mo", "mn",
    "ms", "mtext" };
// Tags that close an open paragraph.
constexpr std::array<std::string_view, 32> kWebLimitsClosesParagraph { "address", "article", "aside", "blockquote",
    "center", "details", "dialog", "dir", "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2",
    "h3", "h4", "h5", "h6", "header", "hr", "main", "menu", "nav", "ol", "p", "pre", "section", "table", "ul" };

class WebPageScan {
public:
    explicit WebPageScan(std::string_view html)
        : m_html(html)
    {
        m_shape.bytes = html.size();
    }

    WebPageShape run()
    {
        // A page past a limit is refused whatever follows, so the scan stops there: its time
        // stays bounded by the limits as well as by the page's length.
        while (m_at < m_html.size() && m_shape.depth <= WebPageLimits::kMaxDepth
            && m_shape.elements + m_shape.cells <= WebPageLimits::kMaxElements
            && m_shape.textRuns <= WebPageLimits::kMaxTextRuns) {
            if (m_html[m_at] != '<' || !tag())
                text();
        }
        return m_shape;
    }

private:
    struct Formatting {
        std::string name; // Empty for a marker.
        int element { -1 }; // The open element it stands for; -1 when closed early.
    };
    struct Open {
        std::string name;
        int id;
    };

    bool foreign() const
    {
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (it->name == "svg" || it->name == "math")
                return true;
            if (webLimitsIsOneOf(it->name, kWebLimitsIntegration))
                return false;
        }
        return false;
    }

    bool onStack(int id) const { return id >= 0 && std::size_t(id) < m_open.size() && m_open[std::size_t(id)]; }

    void pop()
    {
        m_open[std::size_t(m_stack.back().id)] = false;
        m_stack.pop_back();
    }

    int push(std::string name)
    {
        const int id = int(m_open.size());
        m_open.push_back(true);
        m_stack.push_back({ std::move(name), id });
        ++m_shape.elements;
        m_shape.depth = std::max(m_shape.depth, int(m_stack.size()));
        return id;
    }

    // The parser brings back the formatting elements closed since the last marker.
    void reconstruct()
    {
        std::size_t from = m_formatting.size();
        while (from > 0 && !m_formatting[from - 1].name.empty())
            --from;
        for (std::size_t i = from; i < m_formatting.size(); ++i) {
            auto& entry = m_formatting[i];
            if (entry.element < 0 || !onStack(entry.element))
                entry.element = push(entry.name);
        }
    }

    void popTo(std::size_t index)
    {
        while (m_stack.size() > index) {
            if (webLimitsIsOneOf(m_stack.back().name, kWebLimitsMarkers)) {
                while (!m_formatting.empty() && !m_formatting.back().name.empty())
                    m_formatting.pop_back();
                if (!m_formatting.empty())
                    m_formatting.pop_back();
            }
            pop();
        }
    }

    // Pops the open elements the parser closes by itself before `name` opens.
    void closeImplied(std::string_view name)
    {
        const auto topIs = [this](std::initializer_list<std::string_view> names) {
            return !m_stack.empty() && std::find(names.begin(), names.end(), m_stack.back().name) != names.end();
        };
        if (webLimitsIsOneOf(name, kWebLimitsClosesParagraph) || name == "li" || name == "dd" || name == "dt") {
            if (topIs({ "p" }))
                popTo(m_stack.size() - 1);
        }
        if (name == "li") {
            while (topIs({ "li" }))
                popTo(m_stack.size() - 1);
        } else if (name == "dd" || name == "dt") {
            while (topIs({ "dd", "dt" }))
                popTo(m_stack.size() - 1);
        } else if (name == "option" || name == "optgroup") {
            while (topIs({ "option" }) || (name == "optgroup" && topIs({ "optgroup" })))
                popTo(m_stack.size() - 1);
        } else if (name == "td" || name == "th") {
            while (topIs({ "td", "th" }))
                popTo(m_stack.size() - 1);
        } else if (name == "tr") {
            while (topIs({ "td", "th", "tr" }))
                popTo(m_stack.size() - 1);
        } else if (name == "tbody" || name == "thead" || name == "tfoot") {
            while (topIs({ "td", "th", "tr", "tbody", "thead", "tfoot" }))
                popTo(m_stack.size() - 1);
        }
    }

    void impliedTableParts(std::string_view name)
    {
        const auto top = [this] { return m_stack.empty() ? std::string_view() : std::string_view(m_stack.back().name); };
        if ((name == "tr" || name == "td" || name == "th") && top() == "table")
            push("tbody");
        if ((name == "td" || name == "th") && (top() == "tbody" || top() == "thead" || top() == "tfoot"))
            push("tr");
        if (name == "col" && top() == "table")
            push("colgroup");
    }

    void startTag(std::string name, bool selfClosing)
    {
        const bool inForeign = foreign();
        if (!inForeign) {
            closeImplied(name);
            if (!webLimitsIsOneOf(name, kWebLimitsClosesParagraph) && !webLimitsIsOneOf(name, kWebLimitsNoReconstruct)
                && !webLimitsIsOneOf(name, kWebLimitsTable))
                reconstruct();
            impliedTableParts(name);
        }
        if (webLimitsIsOneOf(name, kWebLimitsVoid)) {
            ++m_shape.elements;
            m_shape.depth = std::max(m_shape.depth, int(m_stack.size()) + 1);
            return;
        }
        if (selfClosing && inForeign && !webLimitsIsOneOf(name, kWebLimitsBreakOut)) {
            ++m_shape.elements;
            m_shape.depth = std::max(m_shape.depth, int(m_stack.size()) + 1);
            return;
        }
        if (name == "td" || name == "th")
            ++m_shape.cells;
        const bool formatting = webLimitsIsOneOf(name, kWebLimitsFormatting);
        const bool marker = webLimitsIsOneOf(name, kWebLimitsMarkers);
        const bool raw = !inForeign && webLimitsIsOneOf(name, kWebLimitsRawText);
        const int id = push(name);
        if (formatting)
            m_formatting.push_back({ name, id });
        if (marker)
            m_formatting.push_back({});
        if (raw)
            rawText(name);
    }

    void endTag(const std::string& name)
    {
        // The parser never closes these by their end tags; the page goes on inside them.
        if (name == "html" || name == "body" || name == "head" || name == "br" || name == "p")
            return;
        if (webLimitsIsOneOf(name, kWebLimitsFormatting)) {
            for (auto it = m_formatting.rbegin(); it != m_formatting.rend() && !it->name.empty(); ++it) {
                if (it->name != name)
                    continue;
                const int element = it->element;
                m_formatting.erase(std::next(it).base());
                if (!onStack(element))
                    return;
                std::size_t at = m_stack.size();
                while (m_stack[at - 1].id != element)
                    --at;
                // Above it only phrasing: everything up to it closes. Otherwise the parser moves
                // elements about, up to eight times, cloning the formatting element and up to
                // three between, without making the stack any shorter; so it is left as it is.
                int blocks = 0;
                int between = 0;
                for (std::size_t i = at; i < m_stack.size(); ++i) {
                    const auto& above = m_stack[i].name;
                    if (webLimitsIsOneOf(above, kWebLimitsFormatting))
                        ++between;
                    else if (!webLimitsIsOneOf(above, kWebLimitsPhrasing))
                        ++blocks;
                }
                if (blocks == 0) {
                    popTo(at - 1);
                    return;
                }
                m_shape.elements += std::min(blocks, 8) * (1 + std::min(between, 3));
                return;
            }
        }
        for (std::size_t i = m_stack.size(); i > 0; --i) {
            const auto& open = m_stack[i - 1].name;
            if (open == name) {
                popTo(i - 1);
                return;
            }
            if (webLimitsIsOneOf(open, kWebLimitsScopes))
                return;
        }
    }

    // After a start tag of a raw text element: its text, up to its end tag, is no markup.
    void rawText(const std::string& name)
    {
        const std::size_t start = m_at;
        while (m_at < m_html.size()) {
            const auto close = m_html.find("</", m_at);
            if (close == std::string_view::npos) {
                m_at = m_html.size();
                break;
            }
            m_at = close + 2;
            std::size_t i = 0;
            while (i < name.size() && m_at + i < m_html.size() && webLimitsLower(m_html[m_at + i]) == name[i])
                ++i;
            const std::size_t after = m_at + i;
            if (i == name.size() && (after == m_html.size() || webLimitsIsSpace(m_html[after]) || m_html[after] == '/' || m_html[after] == '>')) {
                m_at = close;
                break;
            }
        }
        const auto content = m_html.substr(start, m_at - start);
        if (name == "style") {
            m_shape.styleRules += countStyleRules(content);
            m_shape.styleBytes += content.size();
        } else if (name == "title" || name == "textarea") {
            countText(content);
        }
    }

    void countText(std::string_view content)
    {
        bool inWord = false;
        bool inSpace = false;
        for (char c : content) {
            const bool space = webLimitsIsSpace(c);
            if (space && !inSpace)
                ++m_shape.textRuns;
            if (!space && !inWord)
                ++m_shape.textRuns;
            inSpace = space;
            inWord = !space;
        }
    }

    void text()
    {
        auto end = m_html.find('<', m_at + 1);
        if (end == std::string_view::npos)
            end = m_html.size();
        const auto content = m_html.substr(m_at, end - m_at);
        m_at = end;
        if (!foreign())
            reconstruct();
        countText(content);
    }

    // Reads the tag (or comment) at '<'; false when the '<' is text.
    bool tag()
    {
        const auto rest = m_html.substr(m_at);
        if (rest.starts_with("<!--")) {
            // "<!-->" and "<!--->" end where they start; otherwise the first "-->" or "--!>".
            if (rest.starts_with("<!-->")) {
                m_at += 5;
                return true;
            }
            if (rest.starts_with("<!--->")) {
                m_at += 6;
                return true;
            }
            auto end = std::min(rest.find("-->", 4), rest.find("--!>", 4));
            m_at = end == std::string_view::npos ? m_html.size() : m_at + end + (rest[end + 2] == '!' ? 4 : 3);
            return true;
        }
        if (rest.size() < 2)
            return false;
        const bool closing = rest[1] == '/';
        if (rest[1] == '!' || rest[1] == '?' || (closing && rest.size() > 2 && !webLimitsIsLetter(rest[2]) && rest[2] != '>')) {
            skipPast('>');
            return true;
        }
        if (closing && rest.size() > 2 && rest[2] == '>') {
            m_at += 3;
            return true;
        }
        const std::size_t nameStart = closing ? 2 : 1;
        if (rest.size() <= nameStart || !webLimitsIsLetter(rest[nameStart]))
            return false;
        std::string name;
        std::size_t i = nameStart;
        while (i < rest.size() && !webLimitsIsSpace(rest[i]) && rest[i] != '/' && rest[i] != '>')
            name += webLimitsLower(rest[i++]);
        // Attributes: a value quoted after '=' may hold '>', and one unquoted may end in '/'
        // without closing anything.
        bool selfClosing = false;
        bool unquoted = false;
        char previous = 0;
        while (i < rest.size() && rest[i] != '>') {
            const char c = rest[i];
            if ((c == '"' || c == '\'') && previous == '=') {
                const auto close = rest.find(c, i + 1);
                i = close == std::string_view::npos ? rest.size() : close + 1;
                previous = c;
                selfClosing = false;
                continue;
            }
            if (webLimitsIsSpace(c))
                unquoted = false;
            else if (previous == '=')
                unquoted = true;
            selfClosing = c == '/' && !unquoted;
            if (!webLimitsIsSpace(c))
                previous = c;
            ++i;
        }
        m_at += std::min(i + 1, rest.size());
        if (i >= rest.size())
            return true; // A tag the page ends inside is dropped.
        if (closing)
            endTag(name);
        else
            startTag(std::move(name), selfClosing);
        return true;
    }

    void skipPast(char c)
    {
        const auto end = m_html.find(c, m_at);
        m_at = end == std::string_view::npos ? m_html.size() : end + 1;
    }

    std::string_view m_html;
    std::size_t m_at { 0 };
    WebPageShape m_shape;
    std::vector<Open> m_stack;
    std::vector<Formatting> m_formatting;
    // By element: whether it is open.
    std::vector<bool> m_open;
};

} // namespace

WebPageShape measureWebPage(std::string_view html)
{
    return WebPageScan(html).run();
}

int countStyleRules(std::string_view css)
{
    int rules = 0;
    for (char c : css)
        rules += c == '{' || c == ',';
    return rules;
}

std::optional<std::string> webPageOverLimit(const WebPageShape& shape)
{
    using L = WebPageLimits;
    if (shape.bytes > L::kMaxPageBytes)
        return "is " + std::to_string(shape.bytes) + " bytes long, " + std::to_string(L::kMaxPageBytes) + " at most";
    if (shape.depth > L::kMaxDepth)
        return "nests elements " + std::to_string(shape.depth) + " deep, " + std::to_string(L::kMaxDepth) + " at most";
    if (shape.elements + shape.cells > L::kMaxElements)
        return "has " + std::to_string(shape.elements) + " elements (" + std::to_string(shape.cells) + " of them table cells, "
            + "which count twice), " + std::to_string(L::kMaxElements) + " at most";
    if (shape.textRuns > L::kMaxTextRuns)
        return "has " + std::to_string(shape.textRuns) + " runs of text, " + std::to_string(L::kMaxTextRuns) + " at most";
    if (shape.styleBytes > L::kMaxStyleBytes)
        return "has " + std::to_string(shape.styleBytes) + " bytes of style, " + std::to_string(L::kMaxStyleBytes) + " at most";
    if ((long long)shape.elements * shape.styleRules > L::kMaxStyleWork)
        return "has " + std::to_string(shape.styleRules) + " style rules for " + std::to_string(shape.elements)
            + " elements, " + std::to_string(L::kMaxStyleWork) + " pairs at most";
    return std::nullopt;
}

} // namespace platform
