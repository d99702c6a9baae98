/*
 * Builds five invisible child views over a star row for assistive technology and keeps their
 * traits in step with the rating. The vector's order is the star order, so index i stands for star
 * i + 1 in each function here.
 */
#include "rider/Trip/RQStarAccessibilityElements.h"

#include "rider/Models/RQLocalizationRider.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace rider {

RQStarAccessibilityElements RQMakeStarAccessibilityElements(platform::View& row, const std::string& identifierPrefix)
{
    RQStarAccessibilityElements elements;
    for (std::size_t number = 1; number <= 5; ++number) {
        auto element = platform::View::create();
        element->setUserInteractionEnabled(false);
        element->setIsAccessibilityElement(true);
        // Star 1 takes the singular word, the others the plural.
        element->setAccessibilityLabel(std::to_string(number) + " " + localized(number == 1 ? "star" : "stars"));
        element->setAccessibilityIdentifier(identifierPrefix + std::to_string(number));
        row.addSubview(element);
        elements.push_back(std::move(element));
    }
    return elements;
}

void RQMarkChosenStar(const RQStarAccessibilityElements& elements, unsigned count)
{
    // Traits are rebuilt from scratch for each star, which clears the previous selection. A count
    // of 3 selects index 2; a count of 0 selects none.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        platform::AccessibilityTraits traits = platform::AccessibilityTrait::Button;
        if (i + 1 == count)
            traits |= platform::AccessibilityTrait::Selected;
        elements[i]->setAccessibilityTraits(traits);
    }
}

std::shared_ptr<platform::View> RQStarAccessibilityElementAt(const RQStarAccessibilityElements& elements, std::size_t index)
{
    // An index past the end gives null.
    return index < elements.size() ? elements[index] : nullptr;
}

// Compares addresses, so only the very views of this vector are found.
std::ptrdiff_t RQIndexOfStarAccessibilityElement(const RQStarAccessibilityElements& elements, const platform::View& element)
{
    const auto found = std::find_if(
        elements.begin(), elements.end(), [&](const std::shared_ptr<platform::View>& e) { return e.get() == &element; });
    return found == elements.end() ? -1 : found - elements.begin();
}

} // namespace rider
