#pragma once

// Internal to the web library: what the layout engine asks of its host (fonts, text measuring,
// drawing, style sheets, pictures, clicks), answered with our Context drawing and Pango text. The
// container fetches nothing itself: it answers from what the page has already fetched through its
// loader and notes what is still missing, for the page to fetch. One thread at a time: a page is
// built and laid out on a worker (fonts and text measured there as on the main thread), then
// handed to the main thread, which draws it.

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/web/WebPageLimits.h"

#include <litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class Context;
class Image;

class WebPageContainer final : public litehtml::document_container {
public:
    WebPageContainer();
    ~WebPageContainer();

    // The engine's shared context, holding our default style sheet (parsed once).
    static litehtml::context& engineContext();

    // Relative references resolve against it; a page's base element may change it.
    const std::string& baseURL() const { return m_baseURL; }
    void setBaseURL(std::string url) { m_baseURL = std::move(url); }
    // The absolute URL `reference` names from the base; empty when it names none.
    std::string resolve(const std::string& reference, const std::string& base) const;
    std::string resolve(const std::string& reference) const { return resolve(reference, m_baseURL); }

    // The viewport the page is laid out in, in points.
    void setViewportSize(Size size) { m_viewport = size; }
    void setScreenSize(Size size) { m_screen = size; }

    // What has been fetched: style sheet text and decoded pictures by absolute URL. A URL present
    // with an empty text or a null picture failed and is not asked for again.
    std::map<std::string, std::string>& styleSheets() { return m_styleSheets; }
    std::map<std::string, std::shared_ptr<Image>>& images() { return m_images; }
    // Absolute URLs the page named and that are not fetched yet; taking them empties the list.
    std::vector<std::string> takeMissingStyleSheets();
    std::vector<std::string> takeMissingImages();

    // Starts one build of the page measured as `shape`: each style sheet is imported once in it
    // (a sheet that imports itself, or one that imports it back, adds nothing more), and the
    // page's style sheets must keep WebPageLimits. The limit the build went past, once it has.
    void beginBuild(const WebPageShape& shape);
    const std::optional<std::string>& overLimit() const { return m_overLimit; }

    const std::string& title() const { return m_title; }
    // The link the last click landed on (absolute, or as written when it cannot be resolved);
    // taking it clears it.
    std::optional<std::string> takeClickedLink();

    // Set while a page is drawn into `context`.
    void beginDrawing(Context& context);
    void endDrawing();

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
        litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
        bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
        bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
        const litehtml::string_map& attributes, const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct FontEntry {
        Font font;
        bool underline { false };
        bool strikethrough { false };
        bool overline { false };
        double ascent { 0 };
        double descent { 0 };
        // Widths of the words measured in this font, in whole points.
        std::unordered_map<std::string, int> widths;
    };
    std::shared_ptr<Image> imageFor(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;

    std::string m_baseURL;
    Size m_viewport { 375, 667 };
    Size m_screen { 375, 667 };
    std::string m_title;
    std::optional<std::string> m_clickedLink;
    std::vector<std::unique_ptr<FontEntry>> m_fonts;
    std::map<std::string, std::string> m_styleSheets;
    std::map<std::string, std::shared_ptr<Image>> m_images;
    std::set<std::string> m_missingStyleSheets;
    std::set<std::string> m_missingImages;
    WebPageShape m_shape;
    std::set<std::string> m_imported;
    std::size_t m_styleBytes { 0 };
    long long m_styleRules { 0 };
    std::optional<std::string> m_overLimit;
    Context* m_drawing { nullptr };
    int m_clipDepth { 0 };
};

} // namespace platform
