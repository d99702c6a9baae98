#pragma once

// The header and footer views a table shows for its sections: kept by section while on screen,
// and given back when they scroll away, the registered kinds to their reuse pool and the standard
// titled ones to a pool of their own. The table decides what each section shows and where; this
// keeps the views. Main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/TableViewHeaderFooterView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class View;

class TableViewSectionViews final {
public:
    enum class Kind { Header, Footer };
    using Factory = ReusePool<TableViewHeaderFooterView>::Factory;

    void registerFactory(const std::string& identifier, Factory);
    // A view given back earlier or made by the identifier's factory; null when neither can be.
    std::shared_ptr<TableViewHeaderFooterView> dequeue(const std::string& identifier);
    // A standard view showing `title`, reused or new (shaded for the plain style).
    std::shared_ptr<TableViewHeaderFooterView> titled(const std::string& title, bool plainStyle);

    // The view on screen for the section, if any.
    std::shared_ptr<View> shown(Kind, int section) const;
    // For each of `sections`, puts its view at `rectFor(section)` in `container` when that meets
    // `visible` (asking `make` for a view it has none of yet), and gives back the others.
    void layout(View& container, Kind, int sections, const Rect& visible,
        const std::function<Rect(int)>& rectFor, const std::function<std::shared_ptr<View>(int)>& make);
    // Gives back every view on screen.
    void recycleAll();

private:
    void recycle(const std::shared_ptr<View>&);
    std::map<int, std::shared_ptr<View>>& views(Kind kind)
    {
        return kind == Kind::Header ? m_headers : m_footers;
    }

    std::map<int, std::shared_ptr<View>> m_headers;
    std::map<int, std::shared_ptr<View>> m_footers;
    ReusePool<TableViewHeaderFooterView> m_pool;
    std::vector<std::shared_ptr<TableViewHeaderFooterView>> m_titled;
};

} // namespace platform
