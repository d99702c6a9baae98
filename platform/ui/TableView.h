#pragma once

// A vertical list of rows in sections, plain or grouped. The data source tells the table how many
// sections and rows there are and makes the cell of each row; the delegate adjusts heights,
// headers and selection. Only the rows on screen have cells: a row that scrolls away gives its
// cell back to a reuse pool, and dequeueReusableCell() hands it out again for another row. Main
// thread only.
//
//   table->registerCellClass<PlaceCell>("Place");
//   table->setDataSource(self);                           // held weakly
//   std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path) override
//   {
//       auto cell = table.dequeueReusableCell("Place", path);
//       cell->textLabel()->setText(m_places[path.row()].name);
//       return cell;
//   }
//
// Updates: between beginUpdates() and endUpdates() (or alone, each its own batch) insertions,
// deletions, moves and reloads describe how the data changed; at the end the table reads the new
// counts and throws std::logic_error when they disagree with the old counts and the changes
// announced. Deletions name rows as they were, insertions rows as they are. Rows change at once,
// without animation.
//
// Headers: a section shows the view its delegate supplies, else a header with the data source's
// title. Unless a height is given (delegate, sectionHeaderHeight) a titled header is 28 points
// high in the plain style and 38 in the grouped one; an untitled one 0 and 18. Headers of the
// plain style stay at the top while their section scrolls under them. Footers likewise.

#include "platform/graphics/Color.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/ListUpdates.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewEditing.h"
#include "platform/ui/TableViewGeometry.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/TableViewSectionViews.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TableView;
class TableViewSectionIndexView;

enum class TableViewStyle { Plain, Grouped };
// Updates apply at once; the kind of animation is accepted for callers that name one.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// "Choose the height from the style and content" for sectionHeaderHeight and sectionFooterHeight.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    // Must return a cell (usually a dequeued one).
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int /*section*/)
    {
        return std::nullopt;
    }
    // The titles of the index along the right edge; none shows no index.
    virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
    // The section an index title leads to.
    virtual int sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, int index)
    {
        return index;
    }
    virtual bool canEditRow(TableView&, const IndexPath&) { return true; }
    // The user confirmed deleting (or inserting) a row; the data source updates its data and the
    // table (deleteRows).
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) { }
    // Whether commitEditingStyle() does anything: a swipe offers "Delete" only then.
    virtual bool commitsEditing(TableView&) { return false; }
};

// Every method is optional. A height left unanswered (std::nullopt) falls back to the table's.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRow(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int /*section*/)
    {
        return std::nullopt;
    }
    virtual std::optional<double> heightForFooterInSection(TableView&, int /*section*/)
    {
        return std::nullopt;
    }
    // A view for the section's header or footer; null for the standard titled one.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) { }
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) { }
    virtual bool shouldHighlightRow(TableView&, const IndexPath&) { return true; }
    virtual void didHighlightRow(TableView&, const IndexPath&) { }
    virtual void didUnhighlightRow(TableView&, const IndexPath&) { }
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& path) { return path; }
    virtual void didSelectRow(TableView&, const IndexPath&) { }
    virtual std::optional<IndexPath> willDeselectRow(TableView&, const IndexPath& path) { return path; }
    virtual void didDeselectRow(TableView&, const IndexPath&) { }
    virtual TableViewCellEditingStyle editingStyleForRow(TableView&, const IndexPath&)
    {
        return TableViewCellEditingStyle::Delete;
    }
};

class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory
        = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string& reuseIdentifier)>;

    static constexpr double kDefaultRowHeight = 44;
    // The width of the section index along the right edge.
    static constexpr double kSectionIndexWidth = 15;

    static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle = TableViewStyle::Plain);
    TableView();
    explicit TableView(const Rect& frame, TableViewStyle = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource>);
    // Also the scroll view's delegate.
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate>);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double);
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle);
    const Color& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const Color&);
    // Above the first section and below the last; their frames' heights are kept.
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View>);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View>);
    bool allowsSelection() const { return m_selection.allowsSelection(); }
    void setAllowsSelection(bool);
    bool allowsMultipleSelection() const { return m_selection.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool);
    // While editing, editable rows show a control that deletes (after confirmation) or inserts;
    // out of editing, a swipe to the left over an editable row shows its "Delete" button when the
    // data source commits edits (commitsEditing()).
    // Either way the data source's commitEditingStyle() does the deed.
    bool isEditing() const { return m_rowEditing.isEditing(); }
    virtual void setEditing(bool, Animated = Animated::No);
    bool allowsSelectionDuringEditing() const { return m_rowEditing.allowsSelectionDuringEditing(); }
    void setAllowsSelectionDuringEditing(bool a) { m_rowEditing.setAllowsSelectionDuringEditing(a); }

    // Reuse. A registered identifier makes dequeueReusableCell(identifier, path) always succeed.
    void registerCell(const std::string& identifier, CellFactory);
    template <class T> void registerCellClass(const std::string& identifier)
    {
        registerCell(identifier,
            [](const std::string& id) { return std::make_shared<T>(TableViewCellStyle::Default, id); });
    }
    void registerHeaderFooterView(const std::string& identifier, HeaderFooterFactory);
    template <class T> void registerHeaderFooterViewClass(const std::string& identifier)
    {
        registerHeaderFooterView(identifier, [](const std::string& id) { return std::make_shared<T>(id); });
    }
    // A cell given back earlier, or null when there is none and the identifier is not registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // Never null: a reused or new cell, sized for the row. Throws std::logic_error when the
    // identifier is not registered and no cell is waiting.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath&);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);

    // Data.
    // Reads everything again at the next layout; clears the selection.
    void reloadData();
    void reloadRows(const std::vector<IndexPath>&, TableViewRowAnimation);
    void reloadSections(const std::vector<int>&, TableViewRowAnimation);
    void beginUpdates();
    void endUpdates();
    // beginUpdates(), `updates`, endUpdates(); the completion runs on the main queue afterwards.
    void performBatchUpdates(
        const std::function<void()>& updates, std::function<void(bool finished)> completion = {});
    void insertRows(const std::vector<IndexPath>&, TableViewRowAnimation);
    void deleteRows(const std::vector<IndexPath>&, TableViewRowAnimation);
    void moveRow(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<int>&, TableViewRowAnimation);
    void deleteSections(const std::vector<int>&, TableViewRowAnimation);
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;

    // Geometry, in the content's space.
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;
    Rect rectForRow(const IndexPath&) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point) const;
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect&) const;

    // What is on screen (after laying out what is pending).
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath&);
    std::optional<IndexPath> indexPathForCell(const TableViewCell&) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<View> headerViewForSection(int section);
    std::shared_ptr<View> footerViewForSection(int section);
    void scrollToRow(const IndexPath&, TableViewScrollPosition, Animated);

    // Selection. The programmatic calls do not ask or tell the delegate.
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // None deselects every row. Throws std::out_of_range for a row that does not exist.
    void selectRow(const std::optional<IndexPath>&, Animated, TableViewScrollPosition);
    void deselectRow(const IndexPath&, Animated);

    // The section index: its titles, and what touching one of them does.
    std::vector<std::string> sectionIndexTitles() const;
    void scrollToSectionIndexTitle(int index);

    // View
    void layoutSubviews() override;
    void didMoveToSuperview() override;

    // GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

protected:
    // ScrollView
    void contentOffsetDidChange() override;

private:
    friend class TableViewEditing;

    void loadIfNeeded() const;
    // The sections are read and placed again at the next layout.
    void invalidateGeometry();
    // Puts `view` in the place of the table's header or footer view held in `slot`.
    void replaceEndView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);
    // Reads the counts and heights and places every section.
    void computeGeometry();
    std::vector<int> readCounts();
    double automaticHeight(double explicitHeight, bool titled) const;
    // The placed sections, read first if needed.
    const TableViewGeometry& geometry() const;
    // The floating rect of a plain style header or footer, on screen.
    Rect displayedHeaderRect(int section) const;
    Rect displayedFooterRect(int section) const;

    void layoutCells();
    void layoutHeadersAndFooters();
    void layoutSectionIndex();
    void recycleCell(const IndexPath&, const std::shared_ptr<TableViewCell>&);
    std::shared_ptr<View> makeHeaderFooter(int section, bool header);
    void applySeparator(TableViewCell&) const;
    void applySeparators();
    void updateBatch(const std::function<void(ListUpdateBatch&)>&);
    void applyBatch(const ListUpdateBatch&);
    // Shows a selection change on the row's cell, if it has one on screen.
    ListSelection::Show showSelection();
    ListSelection::Show showHighlight();

    void selectFromTouch(const IndexPath&);
    void unhighlightPressedRow();

    TableViewStyle m_style { TableViewStyle::Plain };
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    double m_rowHeight { kDefaultRowHeight };
    double m_sectionHeaderHeight { kTableViewAutomaticDimension };
    double m_sectionFooterHeight { kTableViewAutomaticDimension };
    TableViewCellSeparatorStyle m_separatorStyle { TableViewCellSeparatorStyle::SingleLine };
    Color m_separatorColor { Color::white(0.78) };
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    TableViewEditing m_rowEditing;

    // The sections as last read; m_needsReload until the data source is read (again).
    mutable bool m_needsReload { true };
    TableViewGeometry m_geometry;
    double m_contentHeight { 0 };
    std::vector<std::string> m_indexTitles;

    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visibleCells;
    ReusePool<TableViewCell> m_cellPool;
    TableViewSectionViews m_sectionViews;
    std::shared_ptr<TableViewSectionIndexView> m_indexView;

    ListSelection m_selection;
    ListUpdates m_updates { "table view", "row" };
    bool m_inLayout { false };
};

} // namespace platform
