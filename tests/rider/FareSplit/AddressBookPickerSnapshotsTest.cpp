// Review snapshots of the contact picker as a rider sees it, at both phone sizes: the list with
// tokens and its letter index, a search with its marks, a typed number at the limit, and the
// notice when the contacts may not be read.

#include "AddressBookPickerFixture.h"

#include "platform/ui/Renderer.h"
#include "support/Snapshots.h"

namespace tavo::test {
namespace {

class AddressBookPickerSnapshotsTest : public AddressBookPickerFixture {
protected:
    static constexpr std::pair<platform::Size, const char*> kSizes[] = {
        { platform::Screen::kSize375x667, "375x667" },
        { platform::Screen::kSize320x568, "320x568" },
    };
    void snapshot(const std::string& name, const char* size)
    {
        window->layoutIfNeeded();
        clock().advance(std::chrono::seconds(1));
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "address_book_" + name + "_" + size + ".png");
    }
};

TEST_F(AddressBookPickerSnapshotsTest, TokensIndexSearchAndTheLimit)
{
    for (const auto& [size, label] : kSizes) {
        SCOPED_TRACE(label);
        platform::Screen::main().setSize(size);
        present([](rider::RQAddressBookSelectionViewController& p) {
            p.setMaximumNumberOfEntriesToSelect(3);
            p.setFareSplitRecents({ rider::RQAddressBookEntry::entryForRecentFareSplitter("Lee", "", "4155550177") });
            p.setAlreadySelectedMobileNumbers({ "4155550105" });
        });
        ASSERT_TRUE(tapContact("4155550103"));
        ASSERT_TRUE(tapContact("4155550104"));
        contacts().scrollToRow(platform::IndexPath::forRow(0, 0), platform::TableViewScrollPosition::Top, platform::Animated::No);
        snapshot("tokens_and_index", label);

        type("an");
        snapshot("search", label);
        for (int i = 0; i < 2; ++i)
            window->deleteBackward();

        type("415 555 0199");
        window->insertText("\n");
        clock().advance(std::chrono::seconds(1));
        ASSERT_EQ(picker->tokenField()->tokens().size(), 3u);
        type("(415) 555");
        snapshot("typed_number_at_the_limit", label);
        window.reset();
        picker.reset();
    }
}

TEST_F(AddressBookPickerSnapshotsTest, NoAccessNotice)
{
    contents->accessGranted = false;
    for (const auto& [size, label] : kSizes) {
        SCOPED_TRACE(label);
        platform::Screen::main().setSize(size);
        present([](rider::RQAddressBookSelectionViewController& p) { p.setFooterString("Friends you invite pay their share of the fare."); });
        snapshot("no_access", label);
        window.reset();
        picker.reset();
    }
}

} // namespace
} // namespace tavo::test
