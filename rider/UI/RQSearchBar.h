#pragma once

// The kit's search field: a minimal platform search bar on white, a picture line along the bottom
// edge and the kit's own cancel button, which waits just outside the right edge until the screen
// asks for it and then slides in, narrowing the field. The bar's events reach the delegate with
// this view as the argument. Main thread only.
//
//   auto search = rider::RQSearchBar::create({ 0, 0, 320, 46 });
//   search->setPlaceholder(text);
//   search->setDelegate(weak_from_this());
//   search->setShowsCancelButton(true, true);

#include "platform/ui/SearchBar.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class Layer;
class TextField;
} // namespace platform

namespace rider {

class RQButton;
class RQSearchBar;

// Every operation is optional.
class RQSearchBarDelegate {
public:
    virtual ~RQSearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(RQSearchBar&) { }
    virtual void searchBarTextDidChange(RQSearchBar&, const std::string& /*text*/) { }
    virtual void searchBarDidClickSearch(RQSearchBar&) { }
    // The text is already empty when this comes.
    virtual void searchBarDidClickCancel(RQSearchBar&) { }
};

class RQSearchBar : public platform::View, public platform::SearchBarDelegate {
public:
    static constexpr double kSearchBarHeight = 44;
    static constexpr double kLineHeight = 2;

    static std::shared_ptr<RQSearchBar> create(const platform::Rect& frame);
    // Through create(): the parts need the view to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQSearchBar(Passkey, const platform::Rect& frame);
    ~RQSearchBar() override;

    std::shared_ptr<RQSearchBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQSearchBarDelegate> d) { m_delegate = std::move(d); }
    const std::shared_ptr<platform::SearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<RQButton>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::Layer>& lineLayer() const { return m_lineLayer; }

    std::string placeholder() const;
    void setPlaceholder(std::string);

    // Slides the cancel button in from the right edge (the field narrows by its width) or back
    // out, over 0.25 s when animated.
    void setShowsCancelButton(bool shows, bool animated);

    // The first text field among `view`'s subviews, depth first in subview order; none without.
    static std::shared_ptr<platform::TextField> textFieldInView(const platform::View&);

    // View
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // platform::SearchBarDelegate
    void searchBarTextDidBeginEditing(platform::SearchBar&) override;
    void searchBarTextDidChange(platform::SearchBar&, const std::string& text) override;
    void searchBarSearchButtonClicked(platform::SearchBar&) override;

private:
    void buildParts();
    void cancelButtonTouchUpInsideAction(platform::Control&);

    std::weak_ptr<RQSearchBarDelegate> m_delegate;
    std::shared_ptr<platform::SearchBar> m_searchBar;
    std::shared_ptr<RQButton> m_cancelButton;
    std::shared_ptr<platform::Layer> m_lineLayer;
};

} // namespace rider
