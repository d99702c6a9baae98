#pragma once

// A section header or footer of a table view: a text label over a content view, reusable like
// cells. The table view shows one with the data source's title when the delegate supplies no view
// of its own. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

class Label;

class TableViewHeaderFooterView : public View {
public:
    static std::shared_ptr<TableViewHeaderFooterView> create(std::string reuseIdentifier = {});
    TableViewHeaderFooterView();
    explicit TableViewHeaderFooterView(std::string reuseIdentifier);
    ~TableViewHeaderFooterView() override;

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    const std::shared_ptr<View>& contentView() const;
    const std::shared_ptr<Label>& textLabel() const;

    // Before the table view hands the view out again.
    virtual void prepareForReuse() { }

    // View
    void layoutSubviews() override;

private:
    void installSubviews() const;

    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    mutable bool m_installed { false };
};

} // namespace platform
