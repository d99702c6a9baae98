#pragma once

// The contact picker of the invitation flows: the rider collects friends as tokens at the top by
// tapping contacts in a list indexed by letter, by searching them by name or number, or by typing
// a number that is not in the address book. The presenter configures it before its view loads
// (title, right button, limit, numbers already chosen, recent splitters, footer) and hears of the
// choice through its delegate; the picker knows nothing of what the friends are chosen for. When
// the contacts may not be read it shows RQNoContactsAccessView and still takes typed numbers.
// Main thread only.
//
//   auto picker = RQAddressBookSelectionViewController::create();
//   picker->setTitle(localized("fare_split_title"));
//   picker->setRightButtonTitle(localized("next"));
//   picker->setMaximumNumberOfEntriesToSelect(3);
//   picker->setDelegate(weak_from_this());
//   navigation->pushViewController(picker, platform::Animated::No);

#include "rider/FareSplit/RQAddressBookEntries.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TokenField.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
class TapGestureRecognizer;
class ScrollView;
} // namespace platform

namespace rider {

class KSHighlightableAttributedCell;
class RQAddressBookSelectionViewController;
class RQNoContactsAccessView;
class RQSpinnerView;

class RQAddressBookSelectionViewDelegate {
public:
    virtual ~RQAddressBookSelectionViewDelegate() = default;
    // The left button was tapped.
    virtual void addressBookSelectionViewDidCancel(RQAddressBookSelectionViewController&) { }
    // The right button was tapped: the chosen entries in token order.
    virtual void addressBookSelectionViewDidCompleteWithSelectedAddressBookEntries(
        RQAddressBookSelectionViewController&, const std::vector<std::shared_ptr<RQAddressBookEntry>>&) { }
    // After each change of the tokens.
    virtual void addressBookSelectionViewDidUpdateSendButtonEnabledStatus(RQAddressBookSelectionViewController&,
        bool /*enabled*/, int /*numberOfSelectedContacts*/, int /*numberOfManuallyEnteredNumbers*/) { }
    virtual void addressBookSelectionViewDidUpdateSelectionWithNumberOfContacts(RQAddressBookSelectionViewController&, int) { }
};

// What a token stands for.
struct RQAddressBookSelectionToken {
    std::string formattedPhoneNumber;   // As shown, or empty.
    std::string unformattedPhoneNumber; // Digits and "+", or empty.
    std::shared_ptr<RQAddressBookEntry> addressBookEntry;
    bool typed { false };               // Made for a number the rider typed.
};

class RQAddressBookSelectionViewController final : public RQViewController,
                                                   public RQTitleBarDelegate,
                                                   public platform::TableViewDataSource,
                                                   public platform::TableViewDelegate,
                                                   public platform::TokenFieldDelegate {
public:
    static constexpr unsigned kDefaultMaximumNumberOfEntriesToSelect = 2147483647;

    static std::shared_ptr<RQAddressBookSelectionViewController> create();
    RQAddressBookSelectionViewController();
    ~RQAddressBookSelectionViewController() override;

    // Configuration, set before the view loads.
    void setDelegate(std::weak_ptr<RQAddressBookSelectionViewDelegate> d) { m_delegate = std::move(d); }
    bool breakUpContactsByPhoneNumber() const { return m_breakUpContactsByPhoneNumber; }
    void setBreakUpContactsByPhoneNumber(bool);
    void setShowTitleBar(bool show) { m_showTitleBar = show; }
    void setShowTokenField(bool show) { m_showTokenField = show; }
    void setRightButtonTitle(std::optional<std::string> title) { m_rightButtonTitle = std::move(title); }
    void setRightButtonTitleColor(std::optional<platform::Color> color) { m_rightButtonTitleColor = std::move(color); }
    unsigned maximumNumberOfEntriesToSelect() const { return m_maximumNumberOfEntriesToSelect; }
    void setMaximumNumberOfEntriesToSelect(unsigned maximum) { m_maximumNumberOfEntriesToSelect = maximum; }
    void setAlreadySelectedMobileNumbers(std::vector<std::string> numbers) { m_alreadySelectedMobileNumbers = std::move(numbers); }
    void setFareSplitRecents(std::vector<std::shared_ptr<RQAddressBookEntry>> recents) { m_fareSplitRecents = std::move(recents); }
    void setFooterString(std::optional<std::string> footer) { m_footerString = std::move(footer); }

    // Commits a typed number as the return key does, then reports every chosen entry.
    void complete();

    // The parts a rider sees, for hosts and tests to find.
    const std::shared_ptr<platform::TableView>& allContactsTableView() const { return m_allContactsTableView; }
    const std::shared_ptr<platform::TableView>& searchResultsTableView() const { return m_searchResultsTableView; }
    const std::shared_ptr<platform::TokenField>& tokenField() const { return m_tokenField; }
    const std::shared_ptr<RQNoContactsAccessView>& noContactsAccessView() const { return m_noContactsAccessView; }
    const std::shared_ptr<platform::Label>& maximumMessageLabel() const { return m_maximumMessageLabel; }
    const std::shared_ptr<platform::Label>& placeholderLabel() const { return m_placeholderLabel; }
    const std::shared_ptr<platform::View>& footerView() const { return m_footerView; }
    const std::shared_ptr<platform::View>& titleTapView() const { return m_titleTapView; }
    // The text a potential phone number is made from: no letter, and some "+" or digit.
    static std::optional<std::string> potentialPhoneNumber(const std::string& text);
    // The pattern that finds typed digits in a formatted number, skipping what formats it.
    static std::string typedDigitsPattern(const std::string& digits);

    // RQViewController
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // RQTitleBarDelegate
    void leftTitleBarButtonTouchUpInside(RQTitleBar&) override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;
    // platform::TableViewDataSource
    int numberOfSections(platform::TableView&) override;
    int numberOfRowsInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    // platform::TableViewDelegate
    std::optional<double> heightForHeaderInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView&, int section) override;
    std::optional<platform::IndexPath> willSelectRow(platform::TableView&, const platform::IndexPath&) override;
    bool shouldHighlightRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;
    // platform::TokenFieldDelegate
    void tokenFieldTextDidChange(platform::TokenField&) override;
    void tokenFieldFrameDidChange(platform::TokenField&) override;
    void tokenFieldWillAddToken(platform::TokenField&, const std::any&) override;
    void tokenFieldDidAddToken(platform::TokenField&, const std::any&) override;
    void tokenFieldWillRemoveToken(platform::TokenField&, const std::any&) override;
    void tokenFieldDidRemoveToken(platform::TokenField&, const std::any&) override;
    void tokenFieldShouldReturn(platform::TokenField&) override;

private:
    // The entry a row of either table shows; null for the add and no-results rows.
    std::shared_ptr<RQAddressBookEntry> entryAtIndexPath(platform::TableView&, const platform::IndexPath&) const;
    std::string displayNumber(const RQAddressBookEntry&);
    bool rowIsDisabled(const RQAddressBookEntry&) const;
    bool tokenCarriesFormattedNumber(const std::string&) const;
    bool hasMaximumNumberOfClients() const;
    std::string searchText() const;
    void configureContactCell(KSHighlightableAttributedCell&, RQAddressBookEntry&, bool inSearchResults);
    void refreshVisibleCheckMarks();
    void chooseEntry(platform::TableView&, const platform::IndexPath&, const std::shared_ptr<RQAddressBookEntry>&);
    void commitTypedNumber();
    void tokensDidChange();
    void updatePlaceholder();
    void reloadAllContacts();
    void contactsDidLoad();
    void contactsAccessWasRefused();
    void resizeViews();
    void titleAreaWasTappedTenTimes();
    void keyboardDidShow(const platform::Notification&);
    void keyboardWillHide(const platform::Notification&);

    // Configuration.
    std::weak_ptr<RQAddressBookSelectionViewDelegate> m_delegate;
    bool m_breakUpContactsByPhoneNumber { true };
    bool m_showTitleBar { true };
    bool m_showTokenField { true };
    std::optional<std::string> m_rightButtonTitle;
    std::optional<platform::Color> m_rightButtonTitleColor;
    unsigned m_maximumNumberOfEntriesToSelect { kDefaultMaximumNumberOfEntriesToSelect };
    std::vector<std::string> m_alreadySelectedMobileNumbers;
    std::vector<std::shared_ptr<RQAddressBookEntry>> m_fareSplitRecents;
    std::optional<std::string> m_footerString;

    // State.
    std::shared_ptr<RQAddressBookEntries> m_store;
    std::vector<std::string> m_sectionTitles;
    std::optional<std::vector<std::shared_ptr<RQAddressBookEntry>>> m_searchResults;
    double m_keyboardHeight { 0 };
    bool m_allContactsTablePlaced { false };
    bool m_noAccess { false };
    bool m_hiddenPictureMode { false }; // On for the rest of the screen's life once switched on.

    // Views.
    std::shared_ptr<platform::View> m_footerView;
    std::shared_ptr<platform::Label> m_footerLabel;
    std::shared_ptr<platform::TableView> m_allContactsTableView;
    std::shared_ptr<RQNoContactsAccessView> m_noContactsAccessView;
    std::shared_ptr<platform::TableView> m_searchResultsTableView;
    std::shared_ptr<platform::Label> m_maximumMessageLabel;
    std::shared_ptr<platform::View> m_tokenShadowView;
    std::shared_ptr<platform::ScrollView> m_tokenScrollView;
    std::shared_ptr<platform::TokenField> m_tokenField;
    std::shared_ptr<platform::Label> m_placeholderLabel;
    std::shared_ptr<RQSpinnerView> m_spinner;
    std::shared_ptr<platform::View> m_titleTapView;
    std::shared_ptr<platform::TapGestureRecognizer> m_titleTapRecognizer;

    platform::ObserverToken m_keyboardDidShowObserver;
    platform::ObserverToken m_keyboardWillHideObserver;
    platform::ObserverToken m_foregroundObserver; // Last: removed first.
};

} // namespace rider
