#pragma once

// A bordered form built from field descriptions (RQInput): one row per input, a right-aligned
// label column of common width, an optional prefix, the value as an editable text field or as
// fixed text, up to two small picture buttons at the row's end, rows separated by hairlines. The
// view is the delegate of all its text fields: it keeps each input's valueText in step with what
// is typed, moves the focus to the next field on the return key, and reports edits, focus and
// button taps to its own delegate in terms of inputs.
//
// For an input with includeFormatting the field does not change itself: the would-be text goes to
// the delegate, which stores a formatted value in the input, and the field then shows that value
// with the caret at the same distance from the end. Main thread only.
//
//   auto form = rider::RQInputTableView::create({ 15, 80, 345, 0 });
//   form->setDelegate(self);
//   form->setInputs({ rider::RQEmailInput::emailInput(), rider::RQPasswordInput::passwordInput() });
//   form->becomeFirstResponder();

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Control;
} // namespace platform

namespace rider {

class RQInput;
class RQInputTableView;

// Every operation has the behaviour of a delegate that leaves it out.
class RQInputTableViewDelegate {
public:
    virtual ~RQInputTableViewDelegate() = default;
    // The text of an input's field changed, or (for a formatting input) would become `newString`.
    // Answer true when you took the text; a formatting input then shows the input's valueText as
    // you left it. Left out (false), the table view stores `newString` as the valueText itself.
    virtual bool inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput&, const std::string& /*newString*/)
    {
        return false;
    }
    // Return was pressed in the last field. Answer false to leave it to the table view, which then
    // dismisses the keyboard.
    virtual bool inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&) { return false; }
    virtual bool inputTableViewShouldBeginEditing(RQInputTableView&, RQInput&) { return true; }
    virtual void inputTableViewDidBeginEditing(RQInputTableView&, RQInput&) { }
    virtual void inputTableViewDidClickAccessoryButton(RQInputTableView&, RQInput&) { }
    virtual void inputTableViewDidClickSecondaryAccessoryButton(RQInputTableView&, RQInput&) { }
};

class RQInputTableView : public platform::View, public platform::TextFieldDelegate {
public:
    static std::shared_ptr<RQInputTableView> create(const platform::Rect& frame = {});
    // Through create(): the fields are given the view as their delegate, which needs it shared.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQInputTableView(Passkey, const platform::Rect& frame);
    ~RQInputTableView() override;

    std::weak_ptr<RQInputTableViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQInputTableViewDelegate> d) { m_delegate = std::move(d); }

    // Shared with the owner: the view writes valueText into them as the user types.
    const std::vector<std::shared_ptr<RQInput>>& inputs() const { return m_inputs; }
    // Rebuilds the form.
    void setInputs(std::vector<std::shared_ptr<RQInput>>);

    // Rebuilds the form from the inputs at the view's current width; the height becomes the sum
    // of the rows'. Drops the focus.
    void refresh();

    // Focuses the field of input `index`; false when that input has no text field.
    bool becomeFirstResponderWithIndex(int index);
    // The text fields of the editable inputs, in input order; each carries its input's index as tag.
    const std::vector<std::shared_ptr<platform::TextField>>& textFields() const { return m_textFields; }

    // Responder: focuses the first input when it is editable.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // TextFieldDelegate
    bool textFieldShouldBeginEditing(platform::TextField&) override;
    void textFieldDidBeginEditing(platform::TextField&) override;
    bool textFieldShouldReturn(platform::TextField&) override;
    bool shouldChangeCharactersInRange(platform::TextField&, platform::TextRange, std::string_view replacement) override;
    bool textFieldShouldClear(platform::TextField&) override;

private:
    // The input a view of row `tag` stands for; none when the tag is out of range.
    RQInput* inputForTag(int tag) const;
    double widestLabelWidth() const;
    void buildRow(int index, double y, double labelWidth);
    void textFieldTextDidChange(platform::TextField&);
    void accessoryButtonTouchUpInside(platform::Control&, bool secondary);
    // Tells the delegate of a new text; false when it did not take it.
    bool reportChange(RQInput&, const std::string& newString);

    std::weak_ptr<RQInputTableViewDelegate> m_delegate;
    std::vector<std::shared_ptr<RQInput>> m_inputs;
    std::vector<std::shared_ptr<platform::TextField>> m_textFields;
    std::vector<platform::ObserverToken> m_textChangeObservers;
};

} // namespace rider
