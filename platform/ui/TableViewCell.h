#pragma once

// One row of a table view. The cell holds a content view, where custom cells add their views,
// and, for the standard styles, a text label, a detail label and an image view laid out in it;
// an accessory (a chevron, a check mark, or any view) sits at the right edge. Cells are reused:
// the table view hands a cell that scrolled away back through dequeueReusableCell(), after
// prepareForReuse(). Main thread only.
//
//   auto cell = table.dequeueReusableCell("Place", path);
//   cell->textLabel()->setText(place.name);
//   cell->detailTextLabel()->setText(place.address);   // not in TableViewCellStyle::Default
//   cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
//
// Layout of the standard styles: 15 points of margin on either side; the image, then the labels.
// Default: one label. Subtitle: the detail under the text. Value1: the detail right-aligned on
// the same line. Value2: a small right-aligned text column, the detail after it.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Button;
class ImageView;
class Label;

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType {
    None,
    DisclosureIndicator,
    DetailDisclosureButton,
    Checkmark,
    DetailButton
};
// How a pressed or selected cell shows it: None shows nothing; the others show the selected
// background view.
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewCell : public View {
public:
    // The standard margin left of the content and right of the accessory.
    static constexpr double kMargin = 15;
    // How far editing moves the content right, for the editing control.
    static constexpr double kEditingIndent = 38;
    static constexpr double kDeleteButtonWidth = 82;

    static std::shared_ptr<TableViewCell> create(
        TableViewCellStyle = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    TableViewCell();
    TableViewCell(TableViewCellStyle, std::string reuseIdentifier);
    ~TableViewCell() override;

    TableViewCellStyle style() const { return m_style; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    // Where the cell's own views go; it leaves room for the accessory.
    const std::shared_ptr<View>& contentView() const;
    const std::shared_ptr<Label>& textLabel() const;
    // Null in TableViewCellStyle::Default.
    const std::shared_ptr<Label>& detailTextLabel() const;
    const std::shared_ptr<ImageView>& imageView() const;

    TableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(TableViewCellAccessoryType);
    // Shown instead of the accessory type's glyph when set.
    const std::shared_ptr<View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<View>);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle);
    // Behind everything; none by default.
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View>);
    // Shown behind the content while the cell is selected or highlighted (a light grey by default).
    const std::shared_ptr<View>& selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<View>);
    // Where the line under the cell starts and ends.
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets&);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool, Animated = Animated::No);
    // Pressed: shown while a finger is on the row.
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool, Animated = Animated::No);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool, Animated = Animated::No);
    // What the row's editing control does (the table view sets it from its delegate).
    TableViewCellEditingStyle editingStyle() const { return m_editingStyle; }
    // The red "Delete" button at the right edge is out, after a swipe or a tap on the editing
    // control.
    bool showingDeleteConfirmation() const { return m_showingDeleteConfirmation; }

    // Before the table view hands the cell out again: clears the selection and highlight. Cells
    // with their own state override it and call it.
    virtual void prepareForReuse();

    // Where the accessory is, in the cell's space (zero when there is none).
    Rect accessoryFrame() const;

    // View
    void layoutSubviews() override;

protected:
    // Puts `label` in the place of the main or detail label, where the cell lays it out and
    // highlights it: for cells whose labels are of a subclass. A style without a detail label
    // keeps having none.
    void replaceTextLabel(std::shared_ptr<Label>);
    void replaceDetailTextLabel(std::shared_ptr<Label>);

private:
    void replaceLabel(std::shared_ptr<Label>& slot, std::shared_ptr<Label>);
    friend class TableView;
    friend class TableViewEditing;

    // Puts the standard views in place; a view cannot take subviews before it is owned, so this
    // runs on first use rather than in the constructor.
    void installSubviews() const;
    void updateAccessory();
    void updateSelectionLook();
    // The table view's separator settings for this row.
    void setSeparator(bool visible, const Color&);
    // The table view's editing settings for this row, and what its buttons do.
    void setEditingStyle(TableViewCellEditingStyle, std::function<void()> controlTapped);
    void setShowingDeleteConfirmation(bool, std::function<void()> deleteTapped = {});
    void layoutEditingViews();
    // The glyph or view on the right and its size.
    Size accessorySize() const;

    TableViewCellStyle m_style { TableViewCellStyle::Default };
    std::string m_reuseIdentifier;
    std::shared_ptr<View> m_contentView;
    std::shared_ptr<Label> m_textLabel;
    std::shared_ptr<Label> m_detailTextLabel;
    std::shared_ptr<ImageView> m_imageView;
    TableViewCellAccessoryType m_accessoryType { TableViewCellAccessoryType::None };
    std::shared_ptr<View> m_accessoryView;
    // The glyph drawn for the accessory type (none for None, or when an accessory view is set).
    std::shared_ptr<View> m_accessoryGlyph;
    TableViewCellSelectionStyle m_selectionStyle { TableViewCellSelectionStyle::Default };
    std::shared_ptr<View> m_backgroundView;
    std::shared_ptr<View> m_selectedBackgroundView;
    std::shared_ptr<View> m_separator;
    EdgeInsets m_separatorInset { 0, kMargin, 0, 0 };
    bool m_separatorVisible { true };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_editing { false };
    TableViewCellEditingStyle m_editingStyle { TableViewCellEditingStyle::None };
    bool m_showingDeleteConfirmation { false };
    // The round minus or plus shown left of the content while editing.
    std::shared_ptr<Button> m_editingControl;
    std::function<void()> m_editingControlTapped;
    std::shared_ptr<Button> m_deleteButton;
    std::function<void()> m_deleteTapped;
    mutable bool m_installed { false };
};

} // namespace platform
