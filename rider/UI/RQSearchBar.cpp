/*
 * Combines a platform search bar, a line layer and a cancel button in one view, and stands between
 * the search bar and its own delegate. create() builds the view and then its parts, because the
 * search bar's delegate is set from a shared pointer to this view. Search bar events come in
 * through the platform delegate methods and go out again with this view as the argument, whereas
 * the cancel button reports through its own action. Showing or hiding that button only moves
 * frames: the search bar and the button share the width between them.
 */
#include "rider/UI/RQSearchBar.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

#include <chrono>

namespace rider {

using platform::Rect;

namespace {
constexpr unsigned kCancelButtonStyle = 28;
constexpr double kCancelButtonPadding = 20;
constexpr auto kCancelSlideDuration = std::chrono::milliseconds(250);
} // namespace

std::shared_ptr<RQSearchBar> RQSearchBar::create(const Rect& frame)
{
    auto bar = std::make_shared<RQSearchBar>(Passkey(), frame);
    bar->buildParts();
    return bar;
}

RQSearchBar::RQSearchBar(Passkey, const Rect& frame)
    : View(frame)
{
}

RQSearchBar::~RQSearchBar() = default;

void RQSearchBar::buildParts()
{
    const double width = frame().size.width;
    const double height = frame().size.height;
    setBackgroundColor(platform::Color::white());

    m_searchBar = platform::SearchBar::create({ 0, 0, width, kSearchBarHeight });
    m_searchBar->setDelegate(std::static_pointer_cast<RQSearchBar>(shared_from_this()));
    m_searchBar->setSearchBarStyle(platform::SearchBarStyle::Minimal);
    m_searchBar->setBackgroundColor(platform::Color::white());
    m_searchBar->setClipsToBounds(true);
    addSubview(m_searchBar);
    // The search bar's text field is found by walking its subviews; if there is none, the font is
    // simply left alone.
    if (auto field = textFieldInView(*m_searchBar))
        field->setFont(RQFont::narrowNews14());

    m_lineLayer = platform::Layer::create();
    // In a view 46 points high the line starts at 44, directly below the search bar.
    m_lineLayer->setFrame({ 0, height - kLineHeight, width, kLineHeight });
    m_lineLayer->setContents(platform::Image::named("search_bar_background"));
    m_lineLayer->setContentsGravity(platform::ContentsGravity::Resize);
    layer()->addSublayer(m_lineLayer);

    m_cancelButton = RQButton::buttonWithStyle(kCancelButtonStyle);
    // The title is uppercased before it is measured, so the width below fits the string that is
    // shown.
    const std::string title = platform::Locale::current().uppercaseString(
        RQSharedLocalizationRider()->localizationForStringKey("cancel"));
    m_cancelButton->setTitle(title, platform::ControlState::Normal);
    // The width follows the localized title: one that measures 38 points gives a button of 58.
    const double buttonWidth = platform::TextLayout::measure(title, RQFont::narrowMedium10()).width
        + kCancelButtonPadding;
    // Starting at x = width puts the button just past the right edge, which is also where
    // setShowsCancelButton() returns it. In a view 46 points high it starts at y = 1 and is 44
    // high.
    m_cancelButton->setFrame({ width, kLineHeight / 2, buttonWidth, height - kLineHeight });
    alignFrame(*m_cancelButton);
    m_cancelButton->addTarget(
        this, &RQSearchBar::cancelButtonTouchUpInsideAction, platform::ControlEvent::TouchUpInside);
    addSubview(m_cancelButton);
}

std::string RQSearchBar::placeholder() const
{
    return m_searchBar->placeholder();
}

void RQSearchBar::setPlaceholder(std::string placeholder)
{
    m_searchBar->setPlaceholder(std::move(placeholder));
}

bool RQSearchBar::becomeFirstResponder()
{
    return m_searchBar->becomeFirstResponder();
}

bool RQSearchBar::resignFirstResponder()
{
    View::resignFirstResponder();
    // Both are asked to give up focus, but the search bar's answer is the one returned.
    return m_searchBar->resignFirstResponder();
}

void RQSearchBar::setShowsCancelButton(bool shows, bool animated)
{
    platform::AnimationOptions options;
    options.beginFromCurrentState = true;
    // An immediate change takes the same path with a zero duration, so both cases end in the same
    // frames.
    const auto duration = animated ? platform::Duration(kCancelSlideDuration) : platform::Duration::zero();
    const double width = bounds().size.width;
    const double buttonWidth = m_cancelButton->frame().size.width;
    auto searchBar = m_searchBar;
    auto button = m_cancelButton;
    if (shows) {
        // The field's tint would trail the move of its edge; hide it until the button is in.
        const platform::Color tint = searchBar->tintColor();
        searchBar->setTintColor(platform::Color::clear());
        platform::Animation::animate(
            duration, platform::Duration::zero(), options,
            [=] {
                // In a view 320 points wide with a button of 70, the search bar shrinks to 250 and
                // the button moves to x = 250, so they meet without overlapping.
                setWidth(*searchBar, static_cast<float>(width - buttonWidth));
                setX(*button, static_cast<float>(width - buttonWidth));
                // Laying out inside the block makes the search bar's own parts take the new width
                // as part of the animation.
                searchBar->layoutIfNeeded();
            },
            // Held weakly: the slide's animation lives on the field's own layer, and a bar closed
            // before it ends would otherwise keep itself alive through it.
            [weakBar = std::weak_ptr(searchBar), tint](bool) {
                if (auto bar = weakBar.lock())
                    bar->setTintColor(tint);
            });
    } else {
        platform::Animation::animate(duration, platform::Duration::zero(), options, [=] {
            // The reverse of the slide in: the search bar takes the full width again and the
            // button ends just outside it.
            setWidth(*searchBar, static_cast<float>(width));
            setX(*button, static_cast<float>(width));
            searchBar->layoutIfNeeded();
        });
    }
}

std::shared_ptr<platform::TextField> RQSearchBar::textFieldInView(const platform::View& view)
{
    for (const auto& subview : view.subviews()) {
        if (auto field = std::dynamic_pointer_cast<platform::TextField>(subview))
            return field;
        // Each subview is tested before its own children. The view passed in is not tested itself,
        // only what lies below it.
        if (auto field = textFieldInView(*subview))
            return field;
    }
    return nullptr;
}

void RQSearchBar::searchBarTextDidBeginEditing(platform::SearchBar&)
{
    // Locking gives a shared pointer for the length of the call, so the delegate cannot be
    // destroyed in the middle of it. With no delegate left, the event is dropped.
    if (auto d = delegate())
        d->searchBarTextDidBeginEditing(*this);
}

void RQSearchBar::searchBarTextDidChange(platform::SearchBar&, const std::string& text)
{
    if (auto d = delegate())
        d->searchBarTextDidChange(*this, text);
}

void RQSearchBar::searchBarSearchButtonClicked(platform::SearchBar&)
{
    if (auto d = delegate())
        d->searchBarDidClickSearch(*this);
}

void RQSearchBar::cancelButtonTouchUpInsideAction(platform::Control&)
{
    // Cleared before the delegate is told, so it can read the search bar's final state. The button
    // stays in place and focus is not touched here; hiding the button is up to whoever handles the
    // event.
    m_searchBar->setText({});
    if (auto d = delegate())
        d->searchBarDidClickCancel(*this);
}

} // namespace rider
