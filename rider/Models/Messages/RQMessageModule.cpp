/*
 * Turns one module object of the messages JSON into a model object and keeps the web views made
 * for its pages. Parsing creates the object with its defaults, then writes the page texts and
 * display values through the setters, which pass them to the model base by way of setProperty. The
 * same members are registered by name in the model class. The web views sit in a separate map
 * keyed by page index, outside that property mechanism.
 */
#include "rider/Models/Messages/RQMessageModule.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Messages/MessageColor.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQPalette.h"
#include "platform/ui/View.h"

namespace rider {

// Reads a colour given as an object of numeric components. The fallback is used only when
// validatedDictionary yields no object for the key; an object with components missing still counts
// as a colour.
platform::Color messageColor(
    const platform::Json* dictionary, std::string_view key, std::string_view callerClass, const platform::Color& fallback)
{
    const platform::Json* colour = validatedDictionary(dictionary, key, callerClass);
    if (!colour)
        return fallback;
    // A missing component becomes 0, alpha included: {"red": 1} gives rgb(1, 0, 0, 0), not the
    // fallback.
    auto component = [&](const char* name) { return validatedDouble(colour, name, callerClass, 0).value_or(0); };
    return platform::Color::rgb(component("red"), component("green"), component("blue"), component("alpha"));
}

// The other defaults are member initialisers in the header; this one comes from RQPalette, and
// initWithModuleDictionary repeats it as its fallback, so change both together.
RQMessageModule::RQMessageModule()
    : m_nativeOpenCloseButtonColor(RQPalette::kTavoBlack60.color())
{
}
RQMessageModule::~RQMessageModule() = default;

const platform::ModelClass& RQMessageModule::staticModelClass()
{
    using M = RQMessageModule;
    // Built once, on the first call, and shared by all instances. m_webViews is not registered
    // here.
    static const auto cls = classBuilder("RQMessageModule")
                                .property("content", &M::m_content)
                                .property("showNativeOpenCloseButton", &M::m_showNativeOpenCloseButton)
                                .property("nativeOpenCloseButtonTopMargin", &M::m_nativeOpenCloseButtonTopMargin)
                                .property("nativeOpenCloseButtonRightMargin", &M::m_nativeOpenCloseButtonRightMargin)
                                .property("showPageControlIndicator", &M::m_showPageControlIndicator)
                                .property("pageControlIndicatorCurrentPageTintColor",
                                    &M::m_pageControlIndicatorCurrentPageTintColor)
                                .property("nativeOpenCloseButtonColor", &M::m_nativeOpenCloseButtonColor)
                                .property("pageControlIndicatorTintColorAlpha", &M::m_pageControlIndicatorTintColorAlpha)
                                .property("disableSwipeGesture", &M::m_disableSwipeGesture)
                                .property("height", &M::m_height)
                                .build();
    return *cls;
}

void RQMessageModule::setContent(std::optional<std::vector<std::string>> v) { setProperty(m_content, std::move(v)); }
void RQMessageModule::setShowNativeOpenCloseButton(bool v) { setProperty(m_showNativeOpenCloseButton, v); }
void RQMessageModule::setNativeOpenCloseButtonTopMargin(double v) { setProperty(m_nativeOpenCloseButtonTopMargin, v); }
void RQMessageModule::setNativeOpenCloseButtonRightMargin(double v)
{
    setProperty(m_nativeOpenCloseButtonRightMargin, v);
}
void RQMessageModule::setShowPageControlIndicator(bool v) { setProperty(m_showPageControlIndicator, v); }
void RQMessageModule::setPageControlIndicatorCurrentPageTintColor(platform::Color v)
{
    setProperty(m_pageControlIndicatorCurrentPageTintColor, std::move(v));
}
void RQMessageModule::setNativeOpenCloseButtonColor(platform::Color v)
{
    setProperty(m_nativeOpenCloseButtonColor, std::move(v));
}
void RQMessageModule::setPageControlIndicatorTintColorAlpha(double v)
{
    setProperty(m_pageControlIndicatorTintColorAlpha, v);
}
void RQMessageModule::setDisableSwipeGesture(bool v) { setProperty(m_disableSwipeGesture, v); }
void RQMessageModule::setHeight(std::uint64_t v) { setProperty(m_height, v); }

// Uses find rather than operator[], which would insert an empty entry and could not be called on a
// const map.
std::shared_ptr<platform::View> RQMessageModule::webviewForPage(std::size_t page) const
{
    const auto found = m_webViews.find(page);
    return found == m_webViews.end() ? nullptr : found->second;
}

// Replaces the view held for that page, releasing the module's share of the old one. The index is
// not checked against the content, and the write bypasses setProperty.
void RQMessageModule::setWebviewForPage(std::size_t page, std::shared_ptr<platform::View> view)
{
    m_webViews[page] = std::move(view);
}

std::shared_ptr<RQMessageModule> RQMessageModule::initWithModuleDictionary(const platform::Json& module)
{
    auto parsed = std::make_shared<RQMessageModule>();
    const std::string& caller = parsed->className();
    // A module that is no object becomes a null dictionary, so the same steps below run for it and
    // the caller still gets a module, never null.
    const platform::Json* dictionary = module.is_object() ? &module : nullptr;

    // Without a list the content stays nullopt; an empty list, or one with no texts, gives an
    // engaged but empty vector.
    if (const platform::Json* pages = validatedArray(dictionary, "content", caller)) {
        std::vector<std::string> content;
        // Skipped entries close up, so indices follow the kept texts: ["a", 5, "b"] makes "b" page
        // 1, not page 2.
        for (const auto& page : *pages) {
            // A page that is no text has no document to show.
            if (page.is_string())
                content.push_back(page.get<std::string>());
        }
        parsed->setContent(std::move(content));
    }

    // The pages sit directly in the module object, while the switches, margins and colours are
    // read from its nested "displayProps".
    const platform::Json* props = validatedDictionary(dictionary, "displayProps", caller);
    // Here and below the default is given twice, to the validating call and to value_or, which
    // covers an empty result; keep the two equal.
    parsed->setShowNativeOpenCloseButton(validatedBool(props, "showNativeOpenCloseButton", caller, false).value_or(false));
    parsed->setNativeOpenCloseButtonTopMargin(validatedDouble(props, "nativeOpenCloseButtonTopMargin", caller, 0).value_or(0));
    parsed->setNativeOpenCloseButtonRightMargin(
        validatedDouble(props, "nativeOpenCloseButtonRightMargin", caller, 0).value_or(0));
    parsed->setShowPageControlIndicator(validatedBool(props, "showPageControlIndicator", caller, false).value_or(false));
    parsed->setPageControlIndicatorCurrentPageTintColor(
        messageColor(props, "pageControlIndicatorCurrentPageTintColor", caller, platform::Color::black()));
    parsed->setNativeOpenCloseButtonColor(messageColor(props, "nativeOpenCloseButtonColor", caller, RQPalette::kTavoBlack60.color()));
    // 0.2 also matches the member's initialiser, so a parsed module without this value equals a
    // freshly constructed one.
    parsed->setPageControlIndicatorTintColorAlpha(
        validatedDouble(props, "pageControlIndicatorTintColorAlpha", caller, 0.2).value_or(0.2));
    parsed->setDisableSwipeGesture(validatedBool(props, "disableSwipeGesture", caller, false).value_or(false));
    return parsed;
}

} // namespace rider
