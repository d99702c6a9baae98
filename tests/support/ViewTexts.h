#pragma once

// What a view tree says: the texts of its labels, in tree order (a view before its subviews,
// subviews back to front). Empty labels say nothing.
//
//   EXPECT_EQ(labelTexts(*alert->alertView()), (std::vector<std::string> { "No cars", "OK" }));

#include <string>
#include <vector>

namespace platform {
class View;
}

namespace tavo::test {

std::vector<std::string> labelTexts(const platform::View&);

} // namespace tavo::test
