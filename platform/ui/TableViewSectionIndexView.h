#pragma once

// The strip of section titles along a table's right edge; touching or sliding over a title
// scrolls the table to its section. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableView;

class TableViewSectionIndexView final : public View {
public:
    explicit TableViewSectionIndexView(std::weak_ptr<TableView>);

    void setTitles(std::vector<std::string>);
    // The title under a point of this view, if any.
    std::optional<int> indexAt(Point) const;

    // View
    void draw(Context&, const Rect&) override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override { }
    void touchesCancelled(const TouchSet&, const Event&) override { }

private:
    void follow(const TouchSet&);

    std::weak_ptr<TableView> m_table;
    std::vector<std::string> m_titles;
};

} // namespace platform
