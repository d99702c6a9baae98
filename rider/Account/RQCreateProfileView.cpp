/*
 * Builds the photo-and-names form and turns what happens in its inputs into delegate calls.
 * create() constructs the view and then runs build(), which lays out the picture, the tap button
 * over it and the input table, and makes the view the table's delegate. From then on every edit
 * comes back through the table's callbacks, which store the text, judge whether the fields are
 * complete and tell this view's own delegate. The inputs are handed to the table, and the view
 * keeps only weak pointers to them.
 */
#include "rider/Account/RQCreateProfileView.h"

#include "rider/Account/RQSignUpScreens.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQInput.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace rider {

namespace {

// The picture spans x 9 to 89 (9 + 80), so a form starting at 98 leaves the same 9-point gap
// between them as at both outer edges.
constexpr double kPictureX = 9;
constexpr double kFormX = 98;
constexpr double kRightInset = 9;
constexpr unsigned kCreatePictureButtonStyle = 8;

std::shared_ptr<RQTextInput> nameInput()
{
    auto input = RQTextInput::textInput();
    input->setLabelVisible(true);
    input->setEditable(true);
    input->setAutocapitalizationType(platform::TextAutocapitalizationType::Words);
    return input;
}

} // namespace

std::shared_ptr<RQCreateProfileView> RQCreateProfileView::create(const platform::Rect& frame)
{
    // build() can't move into the constructor: it calls sharedAs() to pass itself on as delegate,
    // and that needs a shared_ptr that already owns the object.
    auto view = std::make_shared<RQCreateProfileView>(Passkey(), frame);
    view->build();
    return view;
}

RQCreateProfileView::RQCreateProfileView(Passkey, const platform::Rect& frame)
    : platform::View(frame)
{
}

RQCreateProfileView::~RQCreateProfileView() = default;

void RQCreateProfileView::build()
{
    setAccessibilityIdentifier("signUp.profileForm");
    m_pictureImageView = platform::ImageView::create(platform::Image::named("avatar"));
    m_pictureImageView->setFrame({ kPictureX, 0, kPictureSize, kPictureSize });
    m_pictureImageView->layer()->setBorderColor(platform::Color::white());
    m_pictureImageView->layer()->setBorderWidth(3);
    m_pictureImageView->layer()->setCornerRadius(3);
    m_pictureImageView->setBackgroundColor(platform::Color::white());
    m_pictureImageView->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_pictureImageView->setClipsToBounds(true);
    addSubview(m_pictureImageView);

    // Top 60 plus height 20 ends at 80, the picture's bottom edge.
    m_editLabel = platform::Label::create({ 0, 60, kPictureSize, 20 });
    m_editLabel->setFont(RQFont::narrowMedium12());
    m_editLabel->setTextColor(RQColor::tavoGrey60());
    m_editLabel->setTextAlignment(platform::TextAlignment::Center);
    // The button laid over the picture carries the spoken label, so this text is kept out of
    // accessibility.
    m_editLabel->setIsAccessibilityElement(false);
    m_pictureImageView->addSubview(m_editLabel);

    m_pictureButton = RQButton::buttonWithStyle(kCreatePictureButtonStyle);
    // Same frame as the picture and added after it, so the button lies on top and takes the taps.
    m_pictureButton->setFrame(m_pictureImageView->frame());
    m_pictureButton->setAccessibilityIdentifier("signUp.editPicture");
    m_pictureButton->addTarget(this, [](RQCreateProfileView& view, platform::Control&) {
        if (auto delegate = view.m_delegate.lock())
            delegate->createProfileViewDidClickEditPicture(view);
    }, platform::ControlEvent::TouchUpInside);
    addSubview(m_pictureButton);

    // For a frame 375 wide this gives 375 - 98 - 9 = 268. The height starts at 0, and
    // layoutSubviews() later keeps whatever height the table has by then.
    m_inputTableView = RQInputTableView::create({ kFormX, 0, frame().size.width - kFormX - kRightInset, 0 });
    m_inputTableView->setDelegate(std::static_pointer_cast<RQInputTableViewDelegate>(sharedAs<RQCreateProfileView>()));
    auto first = nameInput();
    auto last = nameInput();
    m_firstNameInput = first;
    m_lastNameInput = last;
    m_inputTableView->setInputs({ first, last });
    addSubview(m_inputTableView);
    updateStrings();
}

void RQCreateProfileView::updateStrings()
{
    m_pictureButton->setAccessibilityLabel(localized("edit_picture"));
    m_editLabel->setText(localizedCapitals("edit"));
    if (auto first = firstNameInput()) {
        first->setLabelText(localized("first_name"));
        first->setPlaceholderText(localized("first_name_example"));
    }
    if (auto last = lastNameInput()) {
        last->setLabelText(localized("last_name"));
        last->setPlaceholderText(localized("last_name_example"));
    }
    m_inputTableView->refresh();
}

void RQCreateProfileView::layoutSubviews()
{
    platform::View::layoutSubviews();
    m_inputTableView->setFrame({ kFormX, 0, bounds().size.width - kFormX - kRightInset, m_inputTableView->frame().size.height });
}

bool RQCreateProfileView::fieldsComplete() const
{
    return RQSignUpScreens::inputsComplete(m_inputTableView->inputs());
}

bool RQCreateProfileView::fieldsEmpty() const
{
    return RQSignUpScreens::inputsEmpty(m_inputTableView->inputs());
}

bool RQCreateProfileView::becomeFirstResponder()
{
    return m_inputTableView->becomeFirstResponder();
}

bool RQCreateProfileView::resignFirstResponder()
{
    // The base class's result is dropped; the caller gets the table's answer, since the table
    // holds the fields being edited.
    View::resignFirstResponder();
    return m_inputTableView->endEditing(true);
}

bool RQCreateProfileView::inputTableViewDidChangeCharactersInInput(RQInputTableView&, RQInput& input, const std::string& newString)
{
    // Stored before the check, because fieldsComplete() reads the inputs and would otherwise judge
    // the text from before this edit.
    input.setValueText(newString);
    if (auto delegate = m_delegate.lock()) {
        if (fieldsComplete())
            delegate->createProfileViewDidCompleteFields(*this, false);
        else
            delegate->createProfileViewNeedsToCompleteFields(*this);
    }
    return true;
}

bool RQCreateProfileView::inputTableViewDidCompleteLastInput(RQInputTableView&, RQInput&)
{
    // Editing ends even when a name is still missing, but the delegate then hears nothing. With
    // both filled it gets done = true, whereas a plain edit reports false.
    m_inputTableView->endEditing(true);
    if (!fieldsComplete())
        return true;
    if (auto delegate = m_delegate.lock())
        delegate->createProfileViewDidCompleteFields(*this, true);
    return true;
}

} // namespace rider
