#pragma once

// A settings-style grouped list. A scroll view stacks, for each section, an optional title (or
// header view), one small non-scrolling table with rounded corners and a one-point border, and an
// optional note (or footer view), with fixed gaps; a header view may sit above everything and a
// footer view below. The data source and delegate speak in grouped index paths (row, section);
// each section's table has a single section inside.
//
//   auto list = rider::RQGroupedTableView::create({ 0, 0, 320, 480 });
//   list->setDataSource(settings);        // held weakly
//   list->reloadData();
//
// Nothing shows until reloadData(), and every reload asks the data source again. A section with
// no rows is skipped (its number stays taken) unless the data source asks to show it. Row edits
// change only their section's table until the next reload. Operations on a skipped section or a
// section beyond the list do nothing.

#include "platform/graphics/Color.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQGroupedTableView;

// Only the row count is required. An optional operation left alone reports that it is not
// implemented: std::nullopt, or false for the yes/no questions.
class RQGroupedTableViewDataSource {
public:
    virtual ~RQGroupedTableViewDataSource() = default;
    virtual int numberOfRowsInSection(RQGroupedTableView&, int section) = 0;
    // The whole cell of a row; null lets the view build a default cell, filled by configureCell().
    virtual std::shared_ptr<platform::TableViewCell> cellForRow(RQGroupedTableView&, const platform::IndexPath&)
    {
        return nullptr;
    }
    virtual void configureCell(RQGroupedTableView&, platform::TableViewCell&, const platform::IndexPath&) { }
    // 1 when not answered.
    virtual std::optional<int> numberOfSections(RQGroupedTableView&) { return std::nullopt; }
    // Above all sections, below all sections.
    virtual std::shared_ptr<platform::View> headerView(RQGroupedTableView&) { return nullptr; }
    virtual std::shared_ptr<platform::View> footerView(RQGroupedTableView&) { return nullptr; }
    // The border of the section's table; tavoGrey80 when not answered.
    virtual std::optional<platform::Color> strokeColorForSection(RQGroupedTableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForHeaderInSection(RQGroupedTableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(RQGroupedTableView&, int /*section*/)
    {
        return std::nullopt;
    }
    // tavoBlack80 and tavoBlack40 when not answered.
    virtual std::optional<platform::Color> titleColorForHeaderInSection(RQGroupedTableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<platform::Color> titleColorForFooterInSection(RQGroupedTableView&, int /*section*/)
    {
        return std::nullopt;
    }
    // A custom header or footer of a section. Answering at all (even with null, for none) means
    // the section's title or note is not asked for.
    virtual std::optional<std::shared_ptr<platform::View>> viewForHeaderInSection(RQGroupedTableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<std::shared_ptr<platform::View>> viewForFooterInSection(RQGroupedTableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual bool canEditRow(RQGroupedTableView&, const platform::IndexPath&) { return false; }
    // Whether commitEditingStyle() does anything: the tables offer deleting only then.
    virtual bool commitsEditing(RQGroupedTableView&) { return false; }
    virtual void commitEditingStyle(RQGroupedTableView&, platform::TableViewCellEditingStyle, const platform::IndexPath&)
    {
    }
    // Whether a section with no rows still shows its title and note around an empty table.
    virtual bool shouldShowSectionContainingNoRows(RQGroupedTableView&, int /*section*/) { return false; }
};

// Both optional.
class RQGroupedTableViewDelegate {
public:
    virtual ~RQGroupedTableViewDelegate() = default;
    virtual void didSelectRow(RQGroupedTableView&, const platform::IndexPath&) { }
    virtual void didScroll(RQGroupedTableView&) { }
};

class RQGroupedTableView : public platform::View,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
public:
    static constexpr double kRowHeight = 45;
    // How long inserting or deleting rows takes to resize the section's table.
    static constexpr platform::Duration kRowAnimationDuration = std::chrono::milliseconds(300);
    // The reuse identifier of the default cells.
    static constexpr const char* kDefaultCellIdentifier = "about_cell";

    // Default cells show the detail on the right of the text.
    static std::shared_ptr<RQGroupedTableView> create(
        const platform::Rect& frame = {}, platform::TableViewCellStyle = platform::TableViewCellStyle::Value1);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQGroupedTableView(Passkey, const platform::Rect& frame, platform::TableViewCellStyle);
    ~RQGroupedTableView() override;

    std::shared_ptr<RQGroupedTableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<RQGroupedTableViewDataSource> d) { m_dataSource = std::move(d); }
    std::shared_ptr<RQGroupedTableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQGroupedTableViewDelegate> d) { m_delegate = std::move(d); }
    platform::TableViewCellStyle cellStyle() const { return m_cellStyle; }
    void setCellStyle(platform::TableViewCellStyle s) { m_cellStyle = s; }
    const std::shared_ptr<platform::ScrollView>& scrollView() const { return m_scrollView; }
    // One entry per section in section order: its table, or null for a section not shown.
    const std::vector<std::shared_ptr<platform::TableView>>& tableViews() const { return m_tableViews; }

    void reloadData();
    double rowHeight() const { return kRowHeight; }

    std::optional<platform::IndexPath> indexPathForCell(const platform::TableViewCell&) const;
    // `point` in this view's space; none on a title, a gap or past the rows.
    std::optional<platform::IndexPath> indexPathForRowAtPoint(platform::Point) const;
    std::shared_ptr<platform::TableViewCell> cellForRow(const platform::IndexPath&) const;

    // The rows change in the section's table at once; the table's height then follows over
    // kRowAnimationDuration. Everything around it stays until the next reload.
    void insertRows(const std::vector<int>& rows, int section, platform::TableViewRowAnimation);
    void deleteRows(const std::vector<int>& rows, int section, platform::TableViewRowAnimation);
    void moveRow(int fromRow, int toRow, int section);
    void reloadRows(const std::vector<platform::IndexPath>&, platform::TableViewRowAnimation);

    platform::Point contentOffset() const;
    void setContentOffset(platform::Point, platform::Animated = platform::Animated::No);

    // ScrollViewDelegate
    void scrollViewDidScroll(platform::ScrollView&) override;

    // TableViewDataSource, of every section's table
    int numberOfSections(platform::TableView&) override { return 1; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    bool commitsEditing(platform::TableView&) override;
    void commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle, const platform::IndexPath&) override;

    // TableViewDelegate
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    // The section of a table in the list, if it is there.
    std::optional<int> sectionOf(const platform::TableView&) const;
    // The table of a shown section; null for a skipped one or one beyond the list.
    std::shared_ptr<platform::TableView> tableOf(int section) const;
    // Inserts or deletes rows, then resizes the table by `sign` rows each.
    void changeRows(const std::vector<int>& rows, int section, platform::TableViewRowAnimation, int sign);

    std::weak_ptr<RQGroupedTableViewDataSource> m_dataSource;
    std::weak_ptr<RQGroupedTableViewDelegate> m_delegate;
    platform::TableViewCellStyle m_cellStyle;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::vector<std::shared_ptr<platform::TableView>> m_tableViews;
};

} // namespace rider
