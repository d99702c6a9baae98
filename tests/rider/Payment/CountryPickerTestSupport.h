#pragma once

// The rider's choice of a country in the country picker: the list scrolled to the country's row
// and the row tapped, as a rider who scrolls to it does.

#include "rider/Payment/RQCountryListViewController.h"

#include "support/Taps.h"

#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

#include <string>

namespace tavo::test {

// Taps the row of `iso2` in the alphabetical sections of `picker` (the first section is the
// rider's own region, which need not hold it).
inline testing::AssertionResult tapCountry(rider::RQCountryListViewController& picker, const std::string& iso2)
{
    const auto& sections = picker.countryListView()->countrySectionArray();
    for (std::size_t s = 1; s < sections.size(); ++s) {
        for (std::size_t r = 0; r < sections[s].size(); ++r) {
            if (sections[s][r].iso2 != iso2)
                continue;
            const auto place = platform::IndexPath::forRow(static_cast<int>(r), static_cast<int>(s));
            auto& table = *picker.countryListView()->tableView();
            table.scrollToRow(place, platform::TableViewScrollPosition::Middle, platform::Animated::No);
            return tapRow(table, place);
        }
    }
    return testing::AssertionFailure() << "no country " << iso2 << " in the picker";
}

} // namespace tavo::test
