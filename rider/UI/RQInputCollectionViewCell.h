#pragma once

// A form row for multi-line input: a small label above a bordered text view, with an optional row
// of four picture buttons below it (photos of a lost item, say). Beginning an edit clears the
// error state and colours the border blue; ending one greys it again unless the cell is in error.
// Main thread only.
//
//   auto cell = rider::RQInputCollectionViewCell::create({ 0, 0, 345,
//   rider::RQInputCollectionViewCell::cellHeightWithInputStyle(2) }); cell->textLabel()->setText("What
//   happened?"); cell->setInputStyle(2); cell->optionalButtons()[0]->setHidden(false);
//
// Input styles: 0 the text view alone is bordered, 1 the whole cell is a white bordered card with
// one 44-point button at the bottom left, 2 the same card with a row of four 60-point buttons.

#include "rider/UI/RQCollectionViewCell.h"

#include "platform/foundation/NotificationCenter.h"

#include <array>

namespace rider {

class RQButton;
class RQPlaceholderTextView;

class RQInputCollectionViewCell : public RQCollectionViewCell {
public:
    static std::shared_ptr<RQInputCollectionViewCell> create(const platform::Rect& frame = {});
    using RQCollectionViewCell::RQCollectionViewCell;
    ~RQInputCollectionViewCell() override;

    static std::string identifier() { return "RQInputCollectionViewCell"; }
    // 165 for style 1, 195 for style 2, 110 for every other.
    static double cellHeightWithInputStyle(int inputStyle);

    const std::shared_ptr<RQPlaceholderTextView>& textView() const { return m_textView; }
    // Tagged 0 to 3, hidden until a screen shows them.
    const std::array<std::shared_ptr<RQButton>, 4>& optionalButtons() const { return m_optionalButtons; }

    bool isInErrorState() const { return m_isInErrorState; }
    // Stores the flag only; setErrorState() also recolours.
    void setIsInErrorState(bool error) { m_isInErrorState = error; }
    // Red border and label in error, grey border and dark label otherwise.
    void setErrorState(bool);

    int inputStyle() const { return m_inputStyle; }
    // Resets the borders of the previous style first, so a reused cell shows only the new one.
    void setInputStyle(int);

    // View
    void updateConstraints() override;

protected:
    void setUp() override;

private:
    void textInputDidBeginEditing();
    void textInputDidEndEditing();

    std::shared_ptr<RQPlaceholderTextView> m_textView;
    std::array<std::shared_ptr<RQButton>, 4> m_optionalButtons;
    platform::ObserverToken m_beginEditingObserver;
    platform::ObserverToken m_endEditingObserver;
    bool m_isInErrorState { false };
    int m_inputStyle { 0 };
};

} // namespace rider
