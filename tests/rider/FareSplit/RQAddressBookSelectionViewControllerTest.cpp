/*
 * Drives the contact picker as a rider would, through taps, typing and drags, and reads the result
 * from its rows, its token field and the calls its delegate recorded. A test first sets limits,
 * recents or access, then calls present(), and only then touches the picker. Choosing a contact or
 * committing a typed number adds a token, and the tokens decide the next button, the maximum
 * message and what is handed over on completion. Typing switches from the contact list to the
 * results table, and committing the text switches back. Time is moved by hand, so animations need
 * the clock advanced before their outcome is read.
 */
#include "AddressBookPickerFixture.h"

#include "rider/FareSplit/RQNoContactsAccessView.h"
#include "rider/UI/KSHighlightableAttributedLabel.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

namespace tavo::test {
namespace {

using rider::RQAddressBookSelectionViewController;
using Picker = RQAddressBookSelectionViewController;

// Adds to the shared picker fixture a way to read search highlights back from a drawn results row.
class RQAddressBookSelectionViewControllerTest : public AddressBookPickerFixture {
protected:
    // The byte ranges of the name line that carry the search highlight, in the results row.
    std::vector<std::pair<std::size_t, std::size_t>> highlightedNameRanges(const platform::IndexPath& path)
    {
        // A row without a cell, or with a cell of another class, gives an empty list, which then
        // fails the comparison in the test instead of crashing.
        auto cell = std::dynamic_pointer_cast<rider::KSHighlightableAttributedCell>(results().cellForRow(path));
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        if (!cell || !cell->textLabel()->attributedText())
            return ranges;
        // Start of the current run in bytes, not characters. For "Ben Okafor" with "Ok" marked,
        // the unmarked "Ben " moves it to 4 and the marked run then gives { 4, 2 }.
        std::size_t at = 0;
        for (const auto& run : cell->textLabel()->attributedText()->runs()) {
            // A background colour is what counts as the highlight; the other attributes of a run
            // are ignored.
            if (run.attributes.backgroundColor)
                ranges.emplace_back(at, run.text.size());
            at += run.text.size();
        }
        return ranges;
    }
};

TEST_F(RQAddressBookSelectionViewControllerTest, ListsContactsByLetterWithTheIndexAndTheirNumbers)
{
    present();
    auto& table = contacts();
    ASSERT_FALSE(table.isHidden());
    const auto titles = table.sectionIndexTitles();
    ASSERT_EQ(titles.size(), 27u);
    EXPECT_EQ(titles.front(), "A");
    EXPECT_EQ(titles.back(), "#");
    const auto ana = contactRow("4155550102");
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->section, 1); // "A", after the recent splitters' section.
    EXPECT_EQ(read(*table.cellForRow(*ana)), "Ana Lopez, (415) 555-0102  •  home");
    const auto zoe = contactRow("+442079460018");
    ASSERT_TRUE(zoe);
    EXPECT_EQ(read(*table.cellForRow(*zoe)), "Zoe Adams, +44 20 7946 0018"); // Its only number: no label.
    EXPECT_EQ(read(*picker->placeholderLabel()), "Enter a name or mobile number");
    EXPECT_EQ(read(*picker->titleBar()), "SPLIT FARE, CANCEL, NEXT");
}

TEST_F(RQAddressBookSelectionViewControllerTest, TappingAContactTogglesItsTokenAndTheNextButton)
{
    present();
    auto next = picker->titleBar()->rightButton();
    // Nothing is chosen yet, so there is nothing to hand over.
    EXPECT_FALSE(next->isEnabled());

    ASSERT_TRUE(tapContact("4155550103"));
    EXPECT_EQ(readTokens(), "Ben Okafor");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(picker->placeholderLabel()->isHidden());
    const auto ben = contactRow("4155550103");
    // The cell is fetched again after the tap, so the label read is that of the row as the table
    // now shows it.
    EXPECT_EQ(contacts().cellForRow(*ben)->imageView()->accessibilityLabel(), "chosen");

    ASSERT_TRUE(tapContact("4155550105"));
    EXPECT_EQ(readTokens(), "Ben Okafor, Sam Reyes");
    // Dragging the list puts the keyboard away.
    type("");
    // Asserted first so that the hidden keyboard below can be put down to the drag. The empty
    // type() adds no text and so leaves the tokens alone.
    ASSERT_TRUE(platform::Keyboard::shared().isVisible());
    ASSERT_TRUE(drag(contacts(), { 0, -120 }, clock()));
    EXPECT_FALSE(platform::Keyboard::shared().isVisible());
    // Gives any movement left over from the drag time to end before the next row is tapped.
    clock().advance(std::chrono::seconds(2));
    // Tapping a chosen contact again takes its token away.
    ASSERT_TRUE(tapContact("4155550103"));
    EXPECT_EQ(readTokens(), "Sam Reyes");
    EXPECT_EQ(contacts().cellForRow(*contactRow("4155550103"))->imageView()->accessibilityLabel(), "not chosen");
    // The second figure follows the chosen contacts, 1, 2 and back to 1, and the third stays 0
    // because no typed number was added. The drag and the empty typing report nothing.
    EXPECT_EQ(delegate->updates, (std::vector<RecordingPickerDelegate::Update> { { true, 1, 0 }, { true, 2, 0 }, { true, 1, 0 } }));

    ASSERT_TRUE(tap(*next));
    ASSERT_EQ(delegate->completed.size(), 1u);
    ASSERT_EQ(delegate->completed[0].size(), 1u);
    // Ben was chosen first and then removed, so only Sam may be handed over.
    EXPECT_EQ(delegate->completed[0][0]->fullName(), "Sam Reyes");
    ASSERT_TRUE(tap(*picker->titleBar()->leftButton()));
    EXPECT_EQ(delegate->cancelled, 1);
}

TEST_F(RQAddressBookSelectionViewControllerTest, AtTheMaximumTheMessageShowsAndNothingMoreIsAdded)
{
    present([](Picker& p) { p.setMaximumNumberOfEntriesToSelect(2); });
    const double barHeight = rider::RQTitleBar::height();
    // The label waits 40 points above its visible place. Its position, not a hidden flag, tells
    // whether the rider sees it.
    EXPECT_EQ(picker->maximumMessageLabel()->frame().y(), barHeight - 40); // Behind the title bar.
    ASSERT_TRUE(tapContact("4155550103"));
    ASSERT_TRUE(tapContact("4155550104"));
    // The message appears as soon as the second of two places is filled, not at the first refused
    // attempt.
    EXPECT_EQ(picker->maximumMessageLabel()->frame().y(), barHeight);
    EXPECT_EQ(read(*picker->maximumMessageLabel()), "You have invited the maximum number of friends.");

    // A third contact shakes its row and stays out.
    ASSERT_TRUE(tapContact("4155550105"));
    // The tap itself succeeds, so the refusal has to be seen in the token count.
    EXPECT_EQ(picker->tokenField()->tokens().size(), 2u);
    EXPECT_FALSE(contacts().indexPathForSelectedRow()) << "deselected once the shake is over";

    // A typed number is not taken either, neither by return nor by its row.
    type("4155550199");
    window->insertText("\n");
    // The first section of the results holds the row that adds the typed number.
    ASSERT_TRUE(tapRow(results(), platform::IndexPath::forRow(0, 0)));
    clock().advance(std::chrono::seconds(1));
    // readTokens() also gives the text still being typed, so the refused number shows up here
    // although the count below stays at two.
    EXPECT_EQ(readTokens(), "Ben Okafor, Maya Ortiz, 4155550199");
    EXPECT_EQ(picker->tokenField()->tokens().size(), 2u);

    // Backspace through the text, then once more, takes the last token: the message goes back.
    for (int i = 0; i < 11; ++i)
        window->deleteBackward();
    // Ten of the eleven strokes erase the ten digits and the last removes Maya. The wait lets the
    // message slide back before its position is read.
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(readTokens(), "Ben Okafor");
    EXPECT_EQ(picker->maximumMessageLabel()->frame().y(), barHeight - 40);
}

TEST_F(RQAddressBookSelectionViewControllerTest, SearchesByNameOrNumberAndAddsTypedNumbers)
{
    present();
    type("ok");
    // The results table has up to three sections: 0 for adding the typed number, 1 for matching
    // contacts and 2 for the no-results row.
    ASSERT_FALSE(results().isHidden());
    // Letters search names only: no row to add a number.
    EXPECT_EQ(results().numberOfRowsInSection(0), 0);
    ASSERT_EQ(results().numberOfRowsInSection(1), 1);
    EXPECT_EQ(read(*results().cellForRow(platform::IndexPath::forRow(0, 1))), "Ben Okafor, (415) 555-0103");
    // The match ignores case: "ok" marks "Ok", which starts after the four bytes of "Ben ".
    EXPECT_EQ(highlightedNameRanges(platform::IndexPath::forRow(0, 1)), (std::vector<std::pair<std::size_t, std::size_t>> { { 4, 2 } }));

    // Picking a result clears the search and shows the list again.
    ASSERT_TRUE(tapRow(results(), platform::IndexPath::forRow(0, 1)));
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(readTokens(), "Ben Okafor");
    EXPECT_TRUE(results().isHidden());

    // A plus, digits and spaces: the add row and the number matches.
    type("+1 415 555 010");
    // The spaces as typed are not kept. The row shows the number the way the formatter writes it
    // while it is still a digit short.
    EXPECT_EQ(read(*results().cellForRow(platform::IndexPath::forRow(0, 0))), "Add +1 415555010");
    EXPECT_EQ(results().numberOfRowsInSection(1), 6);
    // Nothing matches: the no-results row.
    window->insertText("9 9");
    // The text is now "+1 415 555 0109 9", one digit too many for any contact. The results are
    // read only after the clock and the layout have caught up.
    clock().advance(std::chrono::seconds(1));
    window->layoutIfNeeded();
    EXPECT_EQ(results().numberOfRowsInSection(1), 0);
    EXPECT_EQ(read(*results().cellForRow(platform::IndexPath::forRow(0, 2))), "No results found");

    // Return turns the number into a token of its display form.
    for (int i = 0; i < 2; ++i)
        window->deleteBackward();
    // The two strokes removed the last 9 and the space before it, leaving "+1 415 555 0109", a
    // full number that gets the national form.
    window->insertText("\n");
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(readTokens(), "Ben Okafor, (415) 555-0109");
    // One contact and one typed number are counted separately, hence 1 and 1 rather than 2.
    EXPECT_EQ(delegate->updates.back(), (RecordingPickerDelegate::Update { true, 1, 1 }));
}

TEST_F(RQAddressBookSelectionViewControllerTest, SearchTextIsHighlightedLiterallyNeverAsAPattern)
{
    present();
    // The digits identify the row expected to match, through its accessibility identifier; the
    // ranges are byte offset and length within the name.
    struct HighlightCase {
        const char* typed;
        const char* digits;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
    };
    // "a.a" as a pattern would also mark "Ava"; "(w" as a pattern is malformed and would mark nothing.
    const HighlightCase cases[] = {
        { "a.a", "4155550111", { { 4, 3 } } },
        { "(w", "4155550107", { { 4, 2 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed);
        // Exactly one row also shows that the search itself takes the dot and the bracket
        // literally, not just the highlighting.
        ASSERT_EQ(results().numberOfRowsInSection(1), 1);
        EXPECT_EQ(results().cellForRow(platform::IndexPath::forRow(0, 1))->accessibilityIdentifier(), std::string("addressBook.contact.") + c.digits);
        EXPECT_EQ(highlightedNameRanges(platform::IndexPath::forRow(0, 1)), c.ranges);
        // One stroke per byte is right because the typed texts are plain ASCII. The field must be
        // empty again, or the next case would search for both texts joined.
        for (std::size_t i = 0; i < std::string(c.typed).size(); ++i)
            window->deleteBackward();
    }
}

TEST_F(RQAddressBookSelectionViewControllerTest, TypedDigitsAreFoundAcrossTheNumbersFormatting)
{
    // Between two digits the pattern allows any run of other characters, as short as possible, and
    // an opening bracket or plus may come before the first. Three digits therefore give two gaps,
    // with none after the last.
    EXPECT_EQ(Picker::typedDigitsPattern("415"), "[(+]?4([^0-9]*?)1([^0-9]*?)5");
    // The three bytes before the plus are dropped along with spaces, brackets and dashes; the plus
    // itself is kept.
    EXPECT_EQ(Picker::potentialPhoneNumber("\xE2\x80\x8B+1 (415) 555"), "+1415555");
    // Letters rule the text out as a number even when digits come first, and separators without a
    // single digit are not a number either.
    EXPECT_EQ(Picker::potentialPhoneNumber("415 ana"), std::nullopt);
    EXPECT_EQ(Picker::potentialPhoneNumber(" - "), std::nullopt);

    present();
    type("5550104");
    const auto path = platform::IndexPath::forRow(0, 1);
    auto cell = std::dynamic_pointer_cast<rider::KSHighlightableAttributedCell>(results().cellForRow(path));
    ASSERT_TRUE(cell);
    // "(415) 555-0104": the digits 555-0104 are marked with the dash between them.
    std::string marked;
    // Marked runs are joined, so the check holds whether the highlight is one run or several.
    for (const auto& run : cell->detailTextLabel()->attributedText()->runs()) {
        if (run.attributes.backgroundColor)
            marked += run.text;
    }
    EXPECT_EQ(marked, "555-0104");
}

TEST_F(RQAddressBookSelectionViewControllerTest, CompleteTurnsUncommittedDigitsIntoTheLastEntry)
{
    present();
    ASSERT_TRUE(tapContact("4155550104"));
    type("415 555 0188");
    // The digits were neither returned nor tapped in the results. Completing has to commit them
    // first, or the delegate would get only Maya.
    ASSERT_TRUE(tap(*picker->titleBar()->rightButton()));
    ASSERT_EQ(delegate->completed.size(), 1u);
    const auto& chosen = delegate->completed[0];
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0]->fullName(), "Maya Ortiz");
    // A typed number has no name, so it is recognised by its digits; it comes after the contact
    // chosen earlier.
    EXPECT_EQ(chosen[1]->fullName(), "");
    EXPECT_EQ(chosen[1]->firstUnformattedPhoneNumber(), "4155550188");
    EXPECT_EQ(readTokens(), "Maya Ortiz, (415) 555-0188");
}

TEST_F(RQAddressBookSelectionViewControllerTest, RecentSplittersShowTheAddressBooksNameAndChosenNumbersAreDisabled)
{
    // The number 4155550103 belongs to Ben in the address book, so his name replaces "benji".
    // Lee's number is not there, and the name given with the recent splitter stays.
    present([](Picker& p) {
        p.setFareSplitRecents({ rider::RQAddressBookEntry::entryForRecentFareSplitter("benji", "", "4155550103"),
            rider::RQAddressBookEntry::entryForRecentFareSplitter("Lee", "", "4155550177") });
        p.setAlreadySelectedMobileNumbers({ "4155550105" });
    });
    auto& table = contacts();
    EXPECT_EQ(read(*table.headerViewForSection(0)), "RECENT");
    EXPECT_EQ(read(*table.cellForRow(platform::IndexPath::forRow(0, 0))), "Ben Okafor, (415) 555-0103");
    EXPECT_EQ(read(*table.cellForRow(platform::IndexPath::forRow(1, 0))), "Lee, (415) 555-0177");

    // A friend already in the split cannot be chosen again.
    const auto sam = contactRow("4155550105");
    ASSERT_TRUE(sam);
    EXPECT_EQ(table.cellForRow(*sam)->imageView()->accessibilityLabel(), "unavailable");
    // The result of this tap is left unasserted because only its effect matters: the field must
    // remain without tokens.
    tapRow(table, *sam);
    EXPECT_TRUE(picker->tokenField()->tokens().empty());
}

TEST_F(RQAddressBookSelectionViewControllerTest, WithoutAccessTheNoticeShowsAndTypedNumbersStillWork)
{
    // Set before present(), so the picker finds access refused when it first appears.
    contents->accessGranted = false;
    present();
    EXPECT_TRUE(contacts().isHidden());
    EXPECT_EQ(read(*picker->noContactsAccessView()),
        "Allow access to your contacts to split fares with friends., Settings, Privacy, Contacts");
    EXPECT_EQ(read(*picker->placeholderLabel()), "Enter a mobile number");
    // Without contacts there are no names to search, so digits are all the rider needs to enter.
    EXPECT_EQ(picker->tokenField()->textField()->keyboardType(), platform::KeyboardType::NumberPad);

    type("4155550123");
    // Only the section for adding the number exists; there are no contacts for the matches or
    // no-results sections to report on.
    EXPECT_EQ(results().numberOfSections(), 1);
    EXPECT_EQ(read(*results().cellForRow(platform::IndexPath::forRow(0, 0))), "Add (415) 555-0123");
    ASSERT_TRUE(tapRow(results(), platform::IndexPath::forRow(0, 0)));
    clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(readTokens(), "(415) 555-0123");
    // The notice is faded out here by its alpha. Once access is granted it is hidden outright,
    // which is checked further down.
    EXPECT_EQ(picker->noContactsAccessView()->alpha(), 0);

    // Returning from the settings with access granted shows the list.
    contents->accessGranted = true;
    // Changing the flag alone tells the picker nothing. The foreground notification makes it look
    // at the access again, and the pending work must run before the list is up.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification, nullptr);
    runPending();
    EXPECT_FALSE(contacts().isHidden());
    EXPECT_TRUE(picker->noContactsAccessView()->isHidden());
}

TEST_F(RQAddressBookSelectionViewControllerTest, TenTapsOnTheTitleShowTheHiddenPictureForChosenContacts)
{
    present();
    ASSERT_TRUE(tapContact("4155550103"));
    // Looks the row and its cell up afresh on every call, so a reloaded table cannot leave the
    // test reading an old image.
    const auto mark = [&] { return contacts().cellForRow(*contactRow("4155550103"))->imageView()->image(); };
    // The two pictures are told apart by size: 22 by 22 for the usual mark and 19 by 19 for the
    // hidden one.
    EXPECT_EQ(mark()->size(), (platform::Size { 22, 22 }));
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(tap(*picker->titleTapView()));
    EXPECT_EQ(mark()->size(), (platform::Size { 22, 22 })) << "nine taps are not enough";
    ASSERT_TRUE(tap(*picker->titleTapView()));
    EXPECT_EQ(mark()->size(), (platform::Size { 19, 19 }));
    // Maya was not chosen, and her row keeps its ordinary state after the tenth tap.
    EXPECT_EQ(contacts().cellForRow(*contactRow("4155550104"))->imageView()->accessibilityLabel(), "not chosen");
}

} // namespace
} // namespace tavo::test
