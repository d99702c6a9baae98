// The music group screen with the partner's catalogue: a curated group as a two-column grid of
// pictures with song counts, a personal group as rows with a count badge, nothing for a group of
// another type, and the tapped playlist told to a delegate that listens for it.

#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include "rider/Accessories/RQTunesGroupViewController.h"
#include "rider/Developer/RQTunesModels.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQBadgeView.h"

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <fstream>
#include <sstream>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQTunesGroupViewController;

// Stands in for the screen's owner and notes the names of the playlists it is told about. The flag
// decides whether it claims to listen, so one class serves both the positive and the negative
// case.
class RecordingTunesDelegate final : public rider::RQTunesGroupViewControllerDelegate {
public:
    explicit RecordingTunesDelegate(bool listens)
        : m_listens(listens)
    {
    }
    // The controller must ask this before telling. When the answer is false, any entry in the list
    // of choices means that it told anyway.
    bool respondsToDidSelectPlaylist() const override { return m_listens; }
    void tunesGroupViewControllerDidSelectPlaylist(RQTunesGroupViewController&, const std::shared_ptr<const rider::RQTunesPlaylist>& playlist) override
    {
        // A playlist without a name is noted as "?", so it still shows up as a choice.
        chosen.push_back(playlist->name().value_or("?"));
    }
    std::vector<std::string> chosen;

private:
    bool m_listens;
};

class RQTunesGroupViewControllerTest : public PlatformTest {
protected:
    // The window goes before the screen it displays. The main screen is shared between tests, so
    // its size is set back for whichever comes next.
    void TearDown() override
    {
        window.reset();
        screen.reset();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        PlatformTest::TearDown();
    }
    // Builds the same five playlists for every type, so tests can rely on positions: item 1 is
    // "Late Night Jazz" with 24 songs, item 3 is "Road Trip". The counts include 0 and 1 for the
    // singular and plural captions. Without a picture address no playlist gets images.
    std::shared_ptr<const rider::RQTunesGroup> group(const char* type, const std::string& pictureURL = {})
    {
        Json playlists = Json::array();
        const std::pair<const char*, int> lists[] = { { "Morning Drive", 1 }, { "Late Night Jazz", 24 }, { "Quiet", 0 },
            { "Road Trip", 112 }, { "Rainy Day", 9 } };
        // Raised before use, so it counts from 1 and gives every picture an address of its own:
        // the second playlist asks for "?cover=2", the fifth for "?cover=5". One loaded picture
        // therefore cannot pass for another.
        int index = 0;
        for (const auto& [name, count] : lists) {
            ++index;
            Json playlist { { "id", name }, { "name", name }, { "tracks_count", count },
                { "playback_uri", std::string("tunes:playlist:") + name } };
            // The first playlist has no picture.
            if (!pictureURL.empty() && std::string_view(name) != "Morning Drive")
                playlist["images"] = Json::array({ Json { { "url", pictureURL + "?cover=" + std::to_string(index) }, { "width", 300 } } });
            playlists.push_back(playlist);
        }
        return rider::RQTunesGroup::fromJSON(Json { { "id", "g1" }, { "name", "Picks" }, { "type", type }, { "playlists", playlists } });
    }
    // The size is set first because the window takes its bounds from the main screen. Each call
    // replaces the window and the screen of the call before, so references to earlier cells no
    // longer describe what is shown.
    std::shared_ptr<RQTunesGroupViewController> show(std::shared_ptr<const rider::RQTunesGroup> shown, platform::Size size = platform::Screen::kSize320x568)
    {
        platform::Screen::main().setSize(size);
        screen = RQTunesGroupViewController::create(std::move(shown));
        window = platform::Window::create(platform::Screen::main().bounds());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        runPending();
        // Lays out once more, so that changes made by the pending work just run are in place
        // before a test measures frames.
        window->layoutIfNeeded();
        return screen;
    }
    // The server answers every request with one of the program's own pictures.
    static void serveCover(LocalHttpServer& server, const char* picture)
    {
        // Reads the picture from the source tree, so the test depends on that directory and not on
        // the working directory.
        std::ifstream file(std::string(TAVO_SOURCE_DIR) + "/resources/images/" + picture);
        std::stringstream svg;
        svg << file.rdbuf();
        server.setDefault(LocalHttpServer::Answer::text(200, svg.str()).withContentType("image/svg+xml"));
    }
    // Goes through the program's own list view to the platform's view inside it. Valid only after
    // show has been called.
    platform::CollectionView& list() { return *screen->collectionView()->collectionView(); }
    // May be null for an item that has no cell, so callers check the result before using it.
    std::shared_ptr<platform::CollectionViewCell> cell(int item) { return list().cellForItem(platform::IndexPath { 0, item }); }
    // Whether the playlists with a picture (all but the first) show it.
    bool everyCoverShown()
    {
        // Starts at 1 because the first playlist has no picture. An item without a cell counts as
        // not shown, so all four must have cells before this turns true.
        for (int item = 1; item < 5; ++item) {
            auto pictured = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(cell(item));
            if (!pictured || !pictured->imageView()->image())
                return false;
        }
        return true;
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQTunesGroupViewController> screen;
};

// The columns fill the 320 points exactly: 20 + 130 + 20 + 130 + 20. The second column therefore
// starts at 20 + 130 + 20 = 170, and the second row at 20 + 170 + 20 = 210.
TEST_F(RQTunesGroupViewControllerTest, ACuratedGroupIsATwoColumnGridWithTwentyPointsAroundAndBetween)
{
    show(group("curated"));
    ASSERT_EQ(list().numberOfItemsInSection(0), 5);
    const struct {
        int item;
        double x, y;
    } places[] = { { 0, 20, 20 }, { 1, 170, 20 }, { 2, 20, 210 }, { 3, 170, 210 } };
    for (const auto& place : places) {
        SCOPED_TRACE(place.item);
        auto tile = cell(place.item);
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->frame(), platform::Rect(place.x, place.y, 130, 170)) << "130 wide, its picture square and 40 for the captions";
    }
}

// Only a count of exactly one takes the singular; zero is written as a plural.
TEST_F(RQTunesGroupViewControllerTest, ThePlaylistsCaptionCountsItsSongs)
{
    show(group("curated"));
    const struct {
        int item;
        const char* name;
        const char* songs;
    } cases[] = { { 0, "Morning Drive", "1 song" }, { 1, "Late Night Jazz", "24 songs" }, { 2, "Quiet", "0 songs" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tile = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(cell(c.item));
        ASSERT_TRUE(tile);
        EXPECT_EQ(read(*tile->textLabel()), c.name);
        EXPECT_EQ(read(*tile->detailTextLabel()), c.songs);
    }
}

// Rows take the full width and are 50 high without gaps, so they start at 0, 50 and 100. The badge
// holds the bare number, where the grid's caption would say "24 songs".
TEST_F(RQTunesGroupViewControllerTest, APersonalGroupIsAListOfRowsWithACountBadge)
{
    show(group("personal"));
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        auto row = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(cell(item));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->frame(), platform::Rect(0, 50.0 * item, 320, 50));
        EXPECT_EQ(row->accessoryStyle(), 1);
    }
    auto second = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(cell(1));
    EXPECT_EQ(read(*second->textLabel()), "Late Night Jazz");
    EXPECT_EQ(read(*second->badgeView()), "24");
}

// The item count ignores the type; it is the layout that leaves the items out. An absent cell and
// a cell of size zero both count as showing nothing.
TEST_F(RQTunesGroupViewControllerTest, AGroupOfAnotherTypeShowsNothing)
{
    show(group("radio"));
    EXPECT_EQ(list().numberOfItemsInSection(0), 5) << "its playlists are counted";
    for (int item = 0; item < 5; ++item) {
        auto shown = cell(item);
        EXPECT_TRUE(!shown || shown->frame().size == platform::Size(0, 0)) << item;
    }
}

// Runs through both layouts, since each must report taps, and through a delegate that listens and
// one that does not.
TEST_F(RQTunesGroupViewControllerTest, ATappedPlaylistGoesToADelegateThatListens)
{
    for (const char* type : { "curated", "personal" }) {
        SCOPED_TRACE(type);
        for (bool listens : { true, false }) {
            show(group(type));
            auto delegate = std::make_shared<RecordingTunesDelegate>(listens);
            screen->setDelegate(delegate);
            // The tap itself has to succeed, otherwise an empty list of choices from the silent
            // delegate would prove nothing.
            ASSERT_TRUE(tapItem(list(), platform::IndexPath { 0, 3 }));
            runPending();
            EXPECT_EQ(delegate->chosen, listens ? std::vector<std::string> { "Road Trip" } : std::vector<std::string> {});
        }
        // Without any delegate a tap does nothing either.
        show(group(type));
        ASSERT_TRUE(tapItem(list(), platform::IndexPath { 0, 1 }));
        runPending();
    }
}

// The picture must come from the server, and the playlist without an address must stay without one
// even after the others have loaded.
TEST_F(RQTunesGroupViewControllerTest, PicturesLoadFromTheirAddressesAndAPlaylistWithoutOneHasNone)
{
    LocalHttpServer server;
    // The answer is set before the screen is shown, because showing it starts the requests.
    serveCover(server, "support_city_grid.svg");
    show(group("curated", server.baseUrl() + "/cover.svg"));
    ASSERT_TRUE(runUntil([&] { return everyCoverShown(); }));
    auto bare = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(cell(0));
    EXPECT_FALSE(bare->imageView()->image());
    // The pictures arrived after the last layout, so another pass is made before the screen is
    // rendered and compared.
    window->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "tunes_group_grid_320x568.png");
}

// Compares the grid at the larger size and the rows at both sizes with stored pictures. The grid
// at the smaller size is compared in the test before this one.
TEST_F(RQTunesGroupViewControllerTest, LooksLikeThePicturesInBothLayouts)
{
    LocalHttpServer server;
    serveCover(server, "support_map.svg");
    show(group("curated", server.baseUrl() + "/cover.svg"), platform::Screen::kSize375x667);
    // Every cover, not only the last asked for: they load side by side and come in any order.
    ASSERT_TRUE(runUntil([&] { return everyCoverShown(); }));
    window->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "tunes_group_grid_375x667.png");
    for (const auto size : { platform::Screen::kSize375x667, platform::Screen::kSize320x568 }) {
        // This group is built without a picture address, so there are no covers to wait for before
        // rendering.
        show(group("personal"), size);
        char name[64];
        // %g prints whole sizes without decimals, so 375 by 667 gives
        // "tunes_group_list_375x667.png", the form that the stored pictures are named in.
        std::snprintf(name, sizeof name, "tunes_group_list_%gx%g.png", size.width, size.height);
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name);
    }
}

} // namespace
} // namespace tavo::test
