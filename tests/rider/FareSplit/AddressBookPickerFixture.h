/*
 * Lets a test act as a rider on the contact picker and read back the outcome. SetUp hands
 * `contents` to the address book factory, and present() then builds the picker and its window; the
 * other helpers go through those two and work only after it. Screen size and changes to `contents`
 * meant for the first load belong before present(). Results come back through readTokens(), the
 * two tables and the recorded delegate calls. The helpers that type or tap also advance the clock
 * by a second, so a test need not do so itself.
 */
#pragma once

// The contact picker presented on its own in a window, over an address book held in memory, with
// a delegate that records what the picker tells its presenter.

#include "rider/FareSplit/RQAddressBookSelectionViewController.h"

#include "support/PlatformTest.h"
#include "support/Taps.h"

#include "platform/addressbook/MemoryAddressBook.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace tavo::test {

class RecordingPickerDelegate final : public rider::RQAddressBookSelectionViewDelegate {
public:
    void addressBookSelectionViewDidCancel(rider::RQAddressBookSelectionViewController&) override { ++cancelled; }
    void addressBookSelectionViewDidCompleteWithSelectedAddressBookEntries(rider::RQAddressBookSelectionViewController&,
        const std::vector<std::shared_ptr<rider::RQAddressBookEntry>>& entries) override
    {
        // Copies the list but not the entries: the pointers still lead to the same objects the
        // picker passed.
        completed.push_back(entries);
    }
    void addressBookSelectionViewDidUpdateSendButtonEnabledStatus(
        rider::RQAddressBookSelectionViewController&, bool enabled, int contacts, int typed) override
    {
        updates.push_back({ enabled, contacts, typed });
    }
    // The defaulted comparison covers all three fields, so a test can match a whole update at
    // once, such as { true, 2, 1 } for an enabled button with two contacts and one typed number.
    struct Update {
        bool enabled;
        int contacts;
        int typed;
        bool operator==(const Update&) const = default;
    };
    int cancelled { 0 };
    std::vector<std::vector<std::shared_ptr<rider::RQAddressBookEntry>>> completed;
    std::vector<Update> updates;
};

class AddressBookPickerFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Locale::setCurrentForTesting("en_US");
        // Ana has two numbers and shares her first letter with Ava, two names carry punctuation,
        // and Zoe's number is outside the US. The numbers are written in differing styles on
        // purpose of coverage: with and without country code, brackets or dashes.
        contents->people = {
            { "Ana", "Lopez", { { "+1 415-555-0101", "mobile" }, { "(415) 555-0102", "home" } } },
            { "Ava", "A.A. Ross", { { "415 555 0111", "work" } } },
            { "Ben", "Okafor", { { "415-555-0103", "mobile" } } },
            { "Kim", "(Work) Tan", { { "415-555-0107", "mobile" } } },
            { "Maya", "Ortiz", { { "415-555-0104", "mobile" } } },
            { "Sam", "Reyes", { { "415-555-0105", "mobile" } } },
            { "Zoe", "Adams", { { "+44 20 7946 0018", "mobile" } } },
        };
        // The factory shares `contents` by pointer, so a test can still alter it after SetUp, for
        // example to refuse access before presenting.
        platform::AddressBook::setFactory(platform::MemoryAddressBook::factory(contents));
    }
    void TearDown() override
    {
        window.reset();
        picker.reset();
        // Factory, screen size and locale are settings of the whole process. Left as they are,
        // they would carry over into the next test.
        platform::AddressBook::setFactory(nullptr);
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        platform::Locale::setCurrentForTesting(std::nullopt);
        PlatformTest::TearDown();
    }
    // Presents the picker in a window of the screen's size; `configure` runs before its view loads.
    void present(const std::function<void(rider::RQAddressBookSelectionViewController&)>& configure = {})
    {
        picker = rider::RQAddressBookSelectionViewController::create();
        picker->setTitle("Split fare");
        picker->setRightButtonTitle("Next");
        picker->setDelegate(delegate);
        if (configure)
            configure(*picker);
        // The window comes after `configure` because showing the picker as its root is what loads
        // the view.
        window = platform::Window::create(platform::Screen::main().bounds());
        window->setRootViewController(picker);
        window->makeKeyAndVisible();
        runPending();
        window->layoutIfNeeded();
        clock().advance(std::chrono::seconds(1));
        window->layoutIfNeeded();
    }
    // Both accessors go through `picker`, which is null until present() has run.
    platform::TableView& contacts() { return *picker->allContactsTableView(); }
    platform::TableView& results() { return *picker->searchResultsTableView(); }
    // Taps the text part of the token field and types, as a rider does.
    void type(const std::string& text)
    {
        // Tapping only when the field lacks focus means that a second call adds to the text
        // already there. Delete the earlier text first if it should not stay.
        if (!picker->tokenField()->textField()->isFirstResponder())
        {
            // A failed assertion here returns from type() alone; the calling test carries on.
            ASSERT_TRUE(tap(*picker->tokenField()->textField()));
        }
        window->insertText(text);
        clock().advance(std::chrono::seconds(1));
        window->layoutIfNeeded();
    }
    // The row of the all-contacts list showing `digits`, scrolled into view.
    std::optional<platform::IndexPath> contactRow(const std::string& digits)
    {
        auto& table = contacts();
        for (int section = 0; section < table.numberOfSections(); ++section) {
            for (int row = 0; row < table.numberOfRowsInSection(section); ++row) {
                const auto path = platform::IndexPath::forRow(row, section);
                // Each row is scrolled to before its cell is asked for, since a table need not
                // have a cell for a row out of view. The list stays where the search ended, so
                // scroll back if the position matters.
                table.scrollToRow(path, platform::TableViewScrollPosition::Middle, platform::Animated::No);
                table.layoutIfNeeded();
                if (auto cell = table.cellForRow(path); cell && cell->accessibilityIdentifier() == "addressBook.contact." + digits)
                    return path;
            }
        }
        return std::nullopt;
    }
    testing::AssertionResult tapContact(const std::string& digits)
    {
        const auto path = contactRow(digits);
        if (!path)
            return testing::AssertionFailure() << "no row shows " << digits;
        // The result is held until the clock has moved, so whatever the tap set going gets its
        // second before the caller looks.
        auto result = tapRow(contacts(), *path);
        clock().advance(std::chrono::seconds(1));
        return result;
    }
    std::string readTokens()
    {
        window->layoutIfNeeded();
        return read(*picker->tokenField());
    }

    std::shared_ptr<platform::MemoryAddressBook::Contents> contents = std::make_shared<platform::MemoryAddressBook::Contents>();
    std::shared_ptr<RecordingPickerDelegate> delegate = std::make_shared<RecordingPickerDelegate>();
    std::shared_ptr<rider::RQAddressBookSelectionViewController> picker;
    std::shared_ptr<platform::Window> window;
};

} // namespace tavo::test
