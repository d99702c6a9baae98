#pragma once

// The place of a row (table view) or an item (collection view): a section and a position in it.
// Index paths order by section, then by row.
//
//   auto path = platform::IndexPath::forRow(2, 0);   // the third row of the first section
//   table->selectRow(path, platform::Animated::No, platform::TableViewScrollPosition::None);

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>

namespace platform {

struct IndexPath {
    int section { 0 };
    // The row of a table view, the item of a collection view.
    int item { 0 };

    static constexpr IndexPath forRow(int row, int section) { return { section, row }; }
    static constexpr IndexPath forItem(int item, int section) { return { section, item }; }
    constexpr int row() const { return item; }

    constexpr auto operator<=>(const IndexPath&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const IndexPath& path)
{
    return out << "[" << path.section << ", " << path.item << "]";
}

} // namespace platform

template <> struct std::hash<platform::IndexPath> {
    std::size_t operator()(const platform::IndexPath& p) const noexcept
    {
        return std::hash<long long>()(
            (static_cast<long long>(p.section) << 32) ^ static_cast<unsigned>(p.item));
    }
};
