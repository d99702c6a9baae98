#pragma once

// A page that can stand in a legal list: its row's title (`localizedScreenName`, in the current
// language) and a way to make a new page. A page class answers the class operations
// `localizedScreenName()` and `create()`; RQLegalInfoScreen::of gives its list entry.
//
//   const auto entry = RQLegalInfoScreen::of<RQTermsViewController>("legal.terms");
//   cell->textLabel()->setText(entry.localizedScreenName());
//   navigation->pushViewController(entry.make(), platform::Animated::Yes);

#include <functional>
#include <memory>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

struct RQLegalInfoScreen {
    // Names the row for a rider's taps and a test's reads.
    std::string identifier;
    std::function<std::string()> localizedScreenName;
    std::function<std::shared_ptr<platform::ViewController>()> make;

    template <class Page> static RQLegalInfoScreen of(std::string identifier)
    {
        return { std::move(identifier), [] { return Page::localizedScreenName(); },
            []() -> std::shared_ptr<platform::ViewController> { return Page::create(); } };
    }
};

} // namespace rider
