#pragma once

// One problem of the support tree as a form that the rider fills in and files as a ticket. It
// fetches the problem by the category's id when its view loads, shows one row per component
// (headings, paragraphs, text and amount fields, a date chosen on a date picker, ticks, switches,
// a phone number with the flag of the device's country, photos and links) and keeps every answer
// in its component. The submit button is enabled while every required component is answered; a
// filed ticket takes the navigation stack back to the completion screen, a failed one (or a
// failed fetch) offers to try again. Photos come from the photo library: the desktop has no
// camera, so "take photo" opens the library as well. Main thread only.
//
//   auto form = std::make_shared<RQSupportFormViewController>(category, receipt, server, home);
//   navigationController()->pushViewController(form, platform::Animated::Yes);

#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TextView.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Control;
class DatePicker;
class Image;
class Label;
class Switch;
} // namespace platform

namespace rider {

class RQButton;
class RQLoadingView;
class RQSupportCategory;
class RQSupportComponent;
class RQSupportProblem;
class RQSupportServer;
class RQTripReceipt;

class RQSupportFormViewController : public RQViewController,
                                    public RQTitleBarDelegate,
                                    public RQCollectionViewDataSource,
                                    public RQCollectionViewDelegateFlowLayout,
                                    public platform::TextViewDelegate,
                                    public platform::ActionSheetDelegate {
public:
    // `tripReceipt` may be null (a problem not about a trip); after a ticket the navigation stack
    // returns to `completionViewController`.
    RQSupportFormViewController(std::shared_ptr<RQSupportCategory> supportCategory,
        std::shared_ptr<RQTripReceipt> tripReceipt, std::shared_ptr<RQSupportServer> supportServer,
        std::shared_ptr<platform::ViewController> completionViewController);
    ~RQSupportFormViewController() override;

    const std::shared_ptr<RQSupportCategory>& supportCategory() const { return m_supportCategory; }
    const std::shared_ptr<RQTripReceipt>& tripReceipt() const { return m_tripReceipt; }
    const std::shared_ptr<RQSupportServer>& supportServer() const { return m_supportServer; }
    const std::shared_ptr<platform::ViewController>& completionViewController() const { return m_completionViewController; }
    // None until the problem has arrived.
    const std::shared_ptr<RQSupportProblem>& supportProblem() const { return m_supportProblem; }
    const std::shared_ptr<RQCollectionView>& collectionView() const { return m_collectionView; }
    // While the problem loads or a ticket is sent; none else.
    const std::shared_ptr<RQLoadingView>& loadingView() const { return m_loadingView; }
    const std::shared_ptr<RQButton>& submitButton() const { return m_submitButton; }
    // Laid out only for a category of a kind that files tickets (self service, issue or form).
    bool submitButtonIsLaidOut() const;
    // The input view of every date row.
    const std::shared_ptr<platform::DatePicker>& datePicker() const { return m_datePicker; }
    // The trip header, built when the form is about a trip; none else.
    const std::shared_ptr<platform::View>& tripContainer() const { return m_tripContainer; }
    const std::shared_ptr<platform::Label>& tripLabel() const { return m_tripLabel; }

    // The date as date rows show it: the medium date, or "Today", "Yesterday" or "Tomorrow".
    static std::string naturalLanguageDateString(std::chrono::system_clock::time_point);

    // platform::ViewController
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::optional<std::string> analyticsImpressionEventName() const override { return std::nullopt; }

    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    // RQCollectionViewDataSource
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView&, const platform::IndexPath&) override;
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override;
    std::optional<std::string> collectionViewTitleForHeaderInSection(RQCollectionView&, int section) override;

    // RQCollectionViewDelegateFlowLayout
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView&, RQCollectionViewLayout&, const platform::IndexPath&) override;
    std::optional<bool> collectionViewShouldSelectItemAtIndexPath(RQCollectionView&, const platform::IndexPath&) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;
    std::optional<platform::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int section) override;

    // platform::TextViewDelegate
    bool shouldChangeTextInRange(platform::TextView&, platform::TextRange, std::string_view replacement) override;
    void textViewDidBeginEditing(platform::TextView&) override;
    void textViewDidEndEditing(platform::TextView&) override;

    // platform::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(platform::ActionSheet&, int buttonIndex) override;
    void actionSheetDidDismissWithButtonIndex(platform::ActionSheet&, int buttonIndex) override;

private:
    void fetchProblem();
    void problemFetchFailed();
    void submitButtonTouchUpInside();
    // Files the form's answers as the ticket of m_ticketKey.
    void sendTicket();
    void ticketFailed();
    void photoInputButtonTouchUpInside(platform::Control&);
    void linkButtonPressed(platform::Control&);
    void switchDidValueChanged(platform::Control&);
    void datePickerDidChange();
    void numpadDoneButtonPressed();
    void installToolbarOnTextView(platform::TextView&);
    void keyboardWillShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);
    void enableSubmitButton();
    void pickPhoto();
    void photoPicked(std::shared_ptr<platform::Image>);
    // The component of the row holding `view`; none outside a row.
    std::shared_ptr<RQSupportComponent> componentFromViewInCollectionViewCell(const platform::View&) const;
    std::optional<platform::IndexPath> indexPathFromSubview(const platform::View&) const;
    std::shared_ptr<RQSupportComponent> componentAt(const platform::IndexPath&) const;
    // Whether the photo button tapped last shows a photo.
    bool selectedPhotoButtonShowsPhoto() const;
    void buildTripHeader();
    void setInsetsWithBottom(double bottom, const platform::Json& keyboardInfo);

    std::shared_ptr<RQSupportCategory> m_supportCategory;
    std::shared_ptr<RQTripReceipt> m_tripReceipt;
    std::shared_ptr<RQSupportServer> m_supportServer;
    std::shared_ptr<platform::ViewController> m_completionViewController;
    std::shared_ptr<RQSupportProblem> m_supportProblem;
    std::shared_ptr<RQCollectionView> m_collectionView;
    std::shared_ptr<RQLoadingView> m_loadingView;
    // The ticket being sent: new at each tap on submit, the same when the rider sends it again
    // from the failure's alert.
    std::string m_ticketKey;
    std::shared_ptr<RQButton> m_submitButton;
    std::shared_ptr<platform::DatePicker> m_datePicker;
    // The date row the picker serves while one is edited.
    std::optional<platform::IndexPath> m_datePickerPath;
    // The component whose text is being edited.
    std::shared_ptr<RQSupportComponent> m_editingComponent;
    std::shared_ptr<RQButton> m_selectedPhotoButton;
    std::shared_ptr<RQSupportComponent> m_selectedPhotoComponent;
    std::shared_ptr<platform::View> m_tripContainer;
    std::shared_ptr<platform::Label> m_tripLabel;
    std::shared_ptr<platform::View> m_tripLabelLine;
    std::shared_ptr<platform::ActionSheet> m_photoSheet;
    int m_photoSheetRemoveIndex { -1 };
    int m_photoSheetTakeIndex { -1 };
    int m_photoSheetLibraryIndex { -1 };
    bool m_photoPickPending { false };
    platform::ObserverToken m_keyboardWillShowObserver;
    platform::ObserverToken m_keyboardWillHideObserver;
};

} // namespace rider
