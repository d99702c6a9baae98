// The request screen's in-app messages and message buttons: when a message of the service comes up
// over the screen, where its card sits and what it points at, how it goes away and what the rider
// is remembered to have seen; the title bar's messages button and the message button on the map.
// The messages come in recorded ping answers; the card is a recording stand-in; the driver card and
// the trip actions are the application's; the rider's settings are the application's; analytics
// reach an in-process sandbox.

#include "RequestScreenMapFixture.h"

#include "rider/Analytics/RQAnalytics.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRequestScreenTripViews.h"
#include "rider/App/RQUserDefaultsRider.h"
#include "rider/Map/RQLocationSearchViewController.h"
#include "rider/Messages/RQMessageMapViewButton.h"
#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/Messages/RQMessagesViewDelegate.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Request/RQAddressCell.h"
#include "rider/Request/RQAddressOverlayView.h"
#include "rider/Request/RQNewRequestViewController.h"
#include "rider/Request/RQVehicleSelectionSliderView.h"
#include "rider/Trip/RQDriverView.h"
#include "rider/Trip/RQTripActionsView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQModalViewController.h"
#include "rider/UI/RQPanelNavigation.h"
#include "rider/UI/RQSwipableCalloutView.h"
#include "rider/UI/RQTitleBar.h"
#include "sandbox/Sandbox.h"
#include "support/LocalHttpServer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>

namespace tavo::test {
namespace {

using Json = platform::Json;
using rider::RQRequestViewController;
using Kind = RQRequestViewController::MessageCalloutKind;

// Stand-in page heights: the header and every other module.
constexpr std::uint64_t kHeaderHeight = 40;
constexpr std::uint64_t kModuleHeight = 100;
// A message of a header and one module: 140 + the message's padding.
constexpr double kCardHeight = 150;

// The card a later class brings, recording what the screen asks of it. Its page's links are a
// row of buttons the rider taps: the close button, the page's close and confirm links, and a
// place (the office, with product 27).
class RecordingCard final : public rider::RQRequestScreenMessageCard {
public:
    RecordingCard(const platform::Rect& frame, std::shared_ptr<rider::RQMessage> message)
        : m_view(platform::View::create(frame))
        , m_message(std::move(message))
    {
        using Tell = std::function<void(rider::RQMessagesViewDelegate&, platform::View&)>;
        const std::pair<const char*, Tell> links[] = {
            { "card close", [](auto& d, auto& card) { d.closeButtonForMessageView(card); } },
            { "card close link", [](auto& d, auto& card) { d.closeURLForMessageView(card); } },
            { "card confirm link", [](auto& d, auto& card) { d.confirmActionURLForMessageView(card); } },
            { "card office",
                [](auto& d, auto& card) { d.setLocationForMessageView(card, "Office", 52.51, 13.39, std::nullopt, 0, 0, 27); } },
        };
        double x = 10;
        for (const auto& [name, tell] : links) {
            auto link = platform::Button::create({ x, 60, 60, 40 });
            link->setAccessibilityIdentifier(name);
            link->addTarget(nullptr, [this, tell](platform::Control&) {
                if (auto d = delegate.lock())
                    tell(*d, *m_view);
            }, platform::ControlEvent::TouchUpInside);
            m_view->addSubview(link);
            x += 70;
        }
        // The card follows a finger up and down, as the real card passes its pan on.
        auto pan = std::make_shared<platform::PanGestureRecognizer>();
        pan->addTarget(nullptr, [this](platform::GestureRecognizer& recognizer) {
            auto d = delegate.lock();
            if (!d)
                return;
            auto& pan = static_cast<platform::PanGestureRecognizer&>(recognizer);
            const double y = pan.translationInView(m_view.get()).y;
            switch (pan.state()) {
            case platform::GestureRecognizerState::Began:
                d->messageViewPanDidBegin(*m_view);
                break;
            case platform::GestureRecognizerState::Changed:
                d->messageViewPanDidMove(*m_view, y);
                break;
            case platform::GestureRecognizerState::Ended:
                d->messageViewPanDidEnd(*m_view, y, pan.velocityInView(m_view.get()).y);
                break;
            case platform::GestureRecognizerState::Cancelled:
                d->messageViewPanDidCancel(*m_view);
                break;
            default:
                break;
            }
        });
        m_view->addGestureRecognizer(pan);
    }
    std::shared_ptr<platform::View> view() override { return m_view; }
    std::shared_ptr<rider::RQMessage> message() const override { return m_message; }
    void setDelegate(std::weak_ptr<rider::RQMessagesViewDelegate> d) override { delegate = std::move(d); }
    void setPresentingViewController(std::weak_ptr<platform::ViewController> p) override { presenter = std::move(p); }
    void setHideHeader(bool hide) override { hideHeader = hide; }
    void createView() override
    {
        // The real card takes the message's width.
        auto frame = m_view->frame();
        frame.size.width = static_cast<double>(rider::RQMessage::width());
        m_view->setFrame(frame);
        ++builds;
    }
    void changeHeaderNativeOpenCloseViewToClose() override { closeForm = true; }

    std::weak_ptr<rider::RQMessagesViewDelegate> delegate;
    std::weak_ptr<platform::ViewController> presenter;
    bool hideHeader { false };
    bool closeForm { false };
    int builds { 0 };

private:
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<rider::RQMessage> m_message;
};

// The map's message button of a later class, as far as the screen drives it.
class RecordingMapButton final : public rider::RQRequestScreenMessageButton {
public:
    explicit RecordingMapButton(const platform::Rect& frame)
        : m_button(rider::RQMessageMapViewButton::create(frame))
    {
    }
    std::shared_ptr<platform::View> view() override { return m_button; }
    std::optional<std::string> mobileMessageID() const override { return m_button->mobileMessageID(); }
    void setMobileMessageID(std::optional<std::string> id) override { m_button->setMobileMessageID(std::move(id)); }
    std::string text() const override { return m_button->text(); }
    void setText(const std::string& text) override { m_button->setText(text); }
    void setDelegate(std::weak_ptr<rider::RQMessageMapViewButtonDelegate> d) override { m_button->setDelegate(std::move(d)); }
    const std::shared_ptr<rider::RQMessageMapViewButton>& button() const { return m_button; }

private:
    std::shared_ptr<rider::RQMessageMapViewButton> m_button;
};

// The picture the pictures server answers with: a grey square.
constexpr const char* kPicture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="76" height="76">)"
                                 R"(<rect width="76" height="76" fill="#8a8a8a"/></svg>)";

// One message: a header page naming it and one more module, with `displayProps`.
Json message(const std::string& id, Json displayProps = Json::object(), std::optional<int> product = std::nullopt)
{
    Json made { { "id", id },
        { "modules", Json::array({ Json { { "content", Json::array({ "<p>" + id + "</p>" }) } },
                          Json { { "content", Json::array({ "<p>More</p>" }) } } }) },
        { "displayProps", std::move(displayProps) } };
    if (product)
        made["vehicleViewId"] = *product;
    return made;
}

class RequestScreenMessagesTest : public RequestScreenMapFixture {
public:
    void SetUp() override
    {
        RequestScreenMapFixture::SetUp();
        sandbox.start();
        rider::RQInstallUserDefaultsRiderSeam();
        rider::RQMessage::setPageLoader(loadPages);
        auto& seam = rider::RQRequestScreenSeam::shared();
        expectUnsetSeam("RQRequestScreenSeam.makeMessageView");
        seam.makeMessageViewStandIn = [this](const platform::Rect& frame, const std::shared_ptr<rider::RQMessage>& shown) {
            auto card = std::make_shared<RecordingCard>(frame, shown);
            cards.push_back(card);
            return std::static_pointer_cast<rider::RQRequestScreenMessageCard>(card);
        };
        seam.makeMessageMapViewButton = [this](const platform::Rect& frame) {
            mapButton = std::make_shared<RecordingMapButton>(frame);
            return std::static_pointer_cast<rider::RQRequestScreenMessageButton>(mapButton);
        };
        pictures.setDefault(LocalHttpServer::Answer::text(200, kPicture).withContentType("image/svg+xml"));
    }
    void TearDown() override
    {
        RequestScreenMapFixture::TearDown();
        rider::RQMessage::setPageLoader(nullptr);
        sandbox.stop();
    }

    // A message's pages load at once, each of its stand-in height.
    static void loadPages(rider::RQMessage& loaded, std::function<void()> done)
    {
        for (std::size_t i = 0; i < loaded.modules().size(); ++i)
            loaded.modules()[i]->setHeight(i == 0 ? kHeaderHeight : kModuleHeight);
        platform::dispatchAsyncMain(std::move(done));
    }
    // The screen (the classic one unless `made` is given), loaded, sending its analytics to the
    // sandbox from now on.
    void loadScreen(std::shared_ptr<RQRequestViewController> made = nullptr)
    {
        load(std::move(made));
        rider::RQBaseURL::sharedInstance()->setBaseURL(sandbox.baseUrl());
    }
    // The state-machine screen in the classic one's place, looking.
    std::shared_ptr<rider::RQNewRequestViewController> loadVariant()
    {
        auto variant = rider::RQNewRequestViewController::create();
        loadScreen(variant);
        return variant;
    }
    // The rider taps the product in the product callout on screen: the last button of its swiping
    // layer lies over it.
    void tapCalloutProduct()
    {
        std::shared_ptr<platform::Button> product;
        for (const auto& part : screen->messageSwipableCalloutView()->middleSwipeView()->subviews()) {
            if (auto button = std::dynamic_pointer_cast<platform::Button>(part))
                product = button;
        }
        ASSERT_TRUE(product);
        settle(); // The callout has come in.
        // The stop's square reaches past the screen's edge: the finger lands on what shows of it.
        ASSERT_TRUE(tapAt(middleOfShownPart(*product), product.get()));
    }
    // A recorded answer carrying `messages`, its pages loaded, the screen told.
    void pingMessages(const std::string& answer, const Json& messages, const std::function<void(Json&)>& change = {})
    {
        auto json = recorded(answer);
        json["city"]["messages"] = messages;
        // The trip's driver and car have their pictures on the pictures server.
        if (auto trip = json.find("trip"); trip != json.end() && trip->contains("driver")) {
            (*trip)["driver"]["pictureUrl"] = pictures.baseUrl() + photoPath;
            (*trip)["vehicle"]["pictureImages"]
                = Json::array({ Json { { "width", 76 }, { "height", 38 }, { "url", pictures.baseUrl() + "/vehicles/car.svg" } } });
        }
        if (change)
            change(json);
        ping(json);
        // As the application's root container does once the answer is in the models: the screen
        // lays itself out for the ride's state, takes the new models and shows a modal left waiting.
        if (screen) {
            screen->layoutForState(true);
            screen->didUpdateModelWithPing();
            screen->showPendingModal();
        }
        runPending();
    }
    void settle()
    {
        clock().advance(1s);
        runPending();
    }
    // The rider flings the shown card down from beside its links, 160 points in 80 ms.
    void flingDown(platform::View& card)
    {
        settle();
        const auto refusal = platform::Finger::drag(card, { 0, 160 }, 8, [this] { clock().advance(10ms); },
            platform::Point { card.bounds().width() - 20, 20 });
        EXPECT_EQ(refusal, std::nullopt);
    }
    // The rider taps that link of the shown card once the card has come in.
    void tapLink(const char* identifier)
    {
        showIfHidden();
        settle();
        EXPECT_TRUE(tap(identifier));
    }
    // The service sends `messages` again, each revised (a new tag): the messages change, and the
    // screen runs its rules over them again.
    void pingRevised(const std::string& answer, Json messages, const std::function<void(Json&)>& change = {})
    {
        ++m_revision;
        for (auto& revised : messages)
            revised["eTag"] = m_revision;
        pingMessages(answer, messages, change);
    }
    std::shared_ptr<RecordingCard> shownCard() const
    {
        return screen->isShowingMessage() ? std::dynamic_pointer_cast<RecordingCard>(screen->messageView()) : nullptr;
    }
    std::optional<std::string> shownId() const
    {
        auto card = shownCard();
        return card ? card->message()->identifier() : std::nullopt;
    }
    static std::optional<Json> setting(const std::string& key) { return rider::RQUserDefaultsRider::objectForKey(key); }
    static void store(const Json& value, const std::string& key) { rider::RQUserDefaultsRider::setObject(value, key); }

    // The analytics events named `name` that reached the sandbox, once a marker event sent after
    // them has arrived too.
    std::vector<rider::RQAnalyticsParameters> events(const std::string& name)
    {
        const std::string marker = "marker " + std::to_string(++m_markers);
        rider::RQSharedAnalyticsRider()->logMessageDrawerDismissWithDismissMethod(Json(marker));
        std::vector<rider::RQAnalyticsParameters> found;
        for (int attempt = 0; attempt < 500; ++attempt) {
            found.clear();
            bool arrived = false;
            for (const auto& body : sandbox.legacyEvents()) {
                auto event = rider::RQAnalyticsParameters::parse(body);
                arrived |= event.contains("parameters") && event["parameters"].is_object()
                    && event["parameters"].value("dismissMethod", "") == marker;
                if (event.value("eventName", "") == name)
                    found.push_back(event);
            }
            if (arrived)
                return found;
            sandbox.waitForLegacyEvents(sandbox.legacyEvents().size() + 1, std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "the analytics did not arrive";
        return found;
    }

    // The trip's views as the application composes them: the driver card and the trip actions its
    // button opens.
    void composeTripViews()
    {
        rider::RQInstallRequestScreenTripViews();
        auto& seam = rider::RQRequestScreenSeam::shared();
        seam.makeDriverView = [this, make = seam.makeDriverView.function()](const platform::Rect& frame) {
            auto made = make(frame);
            driverCard = made ? std::dynamic_pointer_cast<rider::RQDriverView>(made->view()) : nullptr;
            return made;
        };
    }
    // The driver's photo and the car's picture have come from the pictures server, and the card
    // has turned to the photo.
    void waitForDriverPhoto()
    {
        ASSERT_TRUE(driverCard);
        ASSERT_TRUE(runUntil([this] { return driverCard->pictureView()->image() && driverCard->vehiclePictureView()->image(); }));
        settle();
        ASSERT_TRUE(driverCard->isPhotoAnimationComplete());
    }
    // A screen composed without a driver card, whose trip actions have nothing to open them.
    static void composeWithoutDriverCard()
    {
        rider::RQRequestScreenSeam::shared().makeDriverView
            = [](const platform::Rect&) { return std::shared_ptr<rider::RQRequestScreenDriverCard>(); };
    }

    // A plain message "m" and another, "other", neither coming up by itself.
    static Json standard() { return Json::array({ message("m"), message("other") }); }

    sandbox::Sandbox sandbox;
    // Where the trips' pictures come from; the driver's photo is at `photoPath`.
    LocalHttpServer pictures;
    std::string photoPath { "/people/driver.svg" };
    std::vector<std::shared_ptr<RecordingCard>> cards;
    std::shared_ptr<RecordingMapButton> mapButton;
    std::shared_ptr<rider::RQPanelNavigationViewController> panel;
    std::shared_ptr<platform::Window> window;
    // The driver card the application made for the screen last loaded after composeTripViews.
    std::shared_ptr<rider::RQDriverView> driverCard;

private:
    int m_markers { 0 };
    int m_revision { 0 };
};

// MARK: The show rule

TEST_F(RequestScreenMessagesTest, AModelChangeShowsTheFirstModalMessageOnceItsPagesHaveLoaded)
{
    loadScreen();
    pingMessages("looking.json", Json::array({ message("plain"), message("modal", { { "showAsModalOverRequestView", true } }) }));
    ASSERT_EQ(shownId(), "modal");
    auto card = shownCard();
    EXPECT_EQ(card->builds, 1);
    EXPECT_TRUE(card->closeForm);
    EXPECT_FALSE(card->hideHeader);
    EXPECT_EQ(card->presenter.lock(), screen);
    EXPECT_EQ(card->delegate.lock().get(), static_cast<rider::RQMessagesViewDelegate*>(screen.get()));
    // Centred across the screen, in the callout over the screen's view.
    const auto& callout = screen->messageSwipableCalloutView();
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->superview(), screen->view());
    EXPECT_EQ(callout->viewFrame().x(), (375.0 - 280) / 2);
    EXPECT_EQ(callout->viewFrame().height(), kCardHeight);
    EXPECT_TRUE(callout->hideShadow());
    EXPECT_TRUE(callout->gestureRecognizers().empty()) << "pans arrive through the card";

    const auto displays = events("MessageDisplay");
    ASSERT_EQ(displays.size(), 1U);
    EXPECT_EQ(displays[0]["parameters"]["messageID"], "modal");
    EXPECT_EQ(displays[0]["parameters"]["location"], "requestView");
}

TEST_F(RequestScreenMessagesTest, OnlyTheFirstModalMessageIsEverTriedByAModelChange)
{
    loadScreen();
    store(Json::array({ "first" }), RQRequestViewController::kSeenMessagesOnRequestViewKey);
    pingMessages("looking.json",
        Json::array({ message("first", { { "showAsModalOverRequestView", true } }),
            message("second", { { "showAsModalOverRequestView", true } }) }));
    EXPECT_FALSE(screen->isShowingMessage()) << "the first was seen; the second is not tried";
}

TEST_F(RequestScreenMessagesTest, EachStepOfTheShowRuleRefusesSilently)
{
    // How "m" comes to the rule: a ping brings it as the message over the screen, which minds what
    // the rider has seen; or the map button offers it and the rider taps the button, which shows it
    // whether seen or not.
    enum class Route { Ping, MapButton };
    struct Case {
        const char* name;
        std::function<void(RequestScreenMessagesTest&)> prepare;
        Route route;
        bool shown;
        const char* answer = "looking.json";
        // The switches of "m" besides those of its route.
        Json props = Json::object();
        // The messages that come with it.
        Json rest = Json::array({ message("other") });
        // The pictures server holds the driver's photo back.
        bool photoHeld = false;
    };
    static constexpr const char* kHeldPhoto = "/people/held.svg";
    auto seen = [](const Json& value) {
        return [value](RequestScreenMessagesTest&) { store(value, RQRequestViewController::kSeenMessagesOnRequestViewKey); };
    };
    // The quiet period of a persistent "m" ends `secondsFromNow` from now (or holds that value when
    // it is no number).
    const Json persistent { { "showAsPersistentOverRequestViewWithTimeout", 60 } };
    auto quiet = [](const Json& secondsFromNow) {
        return [secondsFromNow](RequestScreenMessagesTest&) {
            const Json until = secondsFromNow.is_number()
                ? Json(platform::Clock::current().secondsSince1970() + secondsFromNow.get<double>())
                : secondsFromNow;
            store(Json { { "m", until } }, RQRequestViewController::kSeenPersistentMessagesOnRequestViewKey);
        };
    };
    const Json overTheScreen { { "showAsModalOverRequestView", true } };
    const auto photoTurned = [](RequestScreenMessagesTest& t) { t.waitForDriverPhoto(); };
    const Case cases[] = {
        { "nothing stands in the way", {}, Route::Ping, true },
        { "nothing stands in the way of the map button", {}, Route::MapButton, true },
        { "another message is on screen",
            [](RequestScreenMessagesTest& t) {
                t.pingMessages("looking.json", Json::array({ message("m"), message("other", { { "showAsModalOverRequestView", true } }) }));
                ASSERT_EQ(t.shownId(), "other");
            },
            Route::Ping, false, "looking.json", Json::object(), Json::array({ message("other", overTheScreen) }) },
        // Its pages are still loading when the rider taps the button that offers it.
        { "its pages have not loaded",
            [](RequestScreenMessagesTest&) {
                rider::RQMessage::setPageLoader([](rider::RQMessage& loading, std::function<void()> done) {
                    if (loading.identifier() != "m")
                        loadPages(loading, std::move(done));
                });
            },
            Route::MapButton, false },
        { "the side menu is open",
            [](RequestScreenMessagesTest& t) {
                ASSERT_TRUE(tap(*t.screen->titleBar()->leftButton()));
                t.settle();
                ASSERT_TRUE(t.panel->isShowingMenu());
            },
            Route::Ping, false },
        { "the rider is dispatching", {}, Route::Ping, false, "dispatching.json" },
        // On a trip the driver card has turned to the driver's photo a moment after it came up.
        { "the rider waits for the driver", photoTurned, Route::Ping, true, "waiting-accepted.json" },
        { "the rider is on the trip", photoTurned, Route::Ping, true, "on-trip.json" },
        // The pictures server holds the photo back: the card waits for it.
        { "the driver's photo is still coming in",
            [](RequestScreenMessagesTest& t) {
                ASSERT_TRUE(t.pictures.waitForRequestCount(kHeldPhoto, 1));
                t.settle();
                ASSERT_FALSE(t.driverCard->pictureView()->image());
            },
            Route::Ping, false, "on-trip.json", Json::object(), Json::array({ message("other") }), true },
        { "the trip actions show",
            [photoTurned](RequestScreenMessagesTest& t) {
                photoTurned(t);
                ASSERT_TRUE(tap(*t.driverCard->tripActionsButton()));
                t.settle();
                const auto share = platform::Accessibility::findOnScreen(rider::RQTripActionsView::kShareYourRideIdentifier);
                ASSERT_TRUE(share && platform::Accessibility::isVisibleOnScreen(*share));
            },
            Route::Ping, false, "on-trip.json" },
        // The rider has tapped the pickup field: its search is up over the screen.
        { "a screen is presented over it",
            [](RequestScreenMessagesTest& t) {
                t.settle();
                ASSERT_TRUE(tap(*t.screen->addressOverlayView()->pickupAddressCell()));
                t.settle();
                ASSERT_TRUE(t.screen->presentedViewController());
            },
            Route::Ping, false },
        // BLACK, the first product of the Premium stop, surges.
        { "the selected product surges and the message is not for surges",
            [](RequestScreenMessagesTest& t) {
                t.tapPickerStop(2);
                ASSERT_EQ(t.screen->vehicleSelectionView()->selectedVehicleViewId(), 3);
            },
            Route::Ping, false, "looking.json", Json { { "showWhileSurgeIsActive", false } } },
        { "the selected product surges and the message is for surges too",
            [](RequestScreenMessagesTest& t) {
                t.tapPickerStop(2);
                ASSERT_EQ(t.screen->vehicleSelectionView()->selectedVehicleViewId(), 3);
            },
            Route::Ping, true },
        { "seen", seen(Json::array({ "x", "m" })), Route::Ping, false },
        { "seen, and the rider taps the map button", seen(Json::array({ "m" })), Route::MapButton, true },
        { "the seen list is no list", seen(Json("m")), Route::Ping, true },
        { "a number among the seen ids", seen(Json::array({ 7 })), Route::Ping, true },
        { "within its quiet period", quiet(Json(30)), Route::Ping, false, "looking.json", persistent },
        { "within its quiet period, and the rider taps the map button", quiet(Json(30)), Route::MapButton, true, "looking.json",
            persistent },
        { "after its quiet period", quiet(Json(-1)), Route::Ping, true, "looking.json", persistent },
        { "a quiet period that is no date", quiet(Json("tomorrow")), Route::Ping, true, "looking.json", persistent },
        // Last: the recorded answers carry no fare split that would end the invitation.
        { "the rider's fare split invitation is unanswered", {}, Route::Ping, false, "looking-fare-split-invitation.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rider::RQUserDefaultsRider::setObject(std::nullopt, RQRequestViewController::kSeenMessagesOnRequestViewKey);
        rider::RQUserDefaultsRider::setObject(std::nullopt, RQRequestViewController::kSeenPersistentMessagesOnRequestViewKey);
        rider::RQUserDefaultsRider::setObject(std::nullopt, RQRequestViewController::kOpenedMessagesKey);
        // Each case starts from the city's default product, not the one an earlier case chose.
        rider::RQUserDefaultsRider::setObject(std::nullopt, rider::kRQVehicleViewIdRiderSetting);
        rider::RQMessage::setPageLoader(loadPages);
        composeTripViews();
        photoPath = c.photoHeld ? kHeldPhoto : "/people/driver.svg";
        if (c.photoHeld)
            pictures.script("GET", kHeldPhoto, LocalHttpServer::Answer::text(200, kPicture).after(std::chrono::minutes(1)));
        pingRecorded("looking.json");
        loadScreen();
        // The screen as the application shows it: in the panel container, whose side menu its menu
        // button opens.
        panel = rider::RQPanelNavigationViewController::create();
        panel->setRequestViewController(screen);
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->setRootViewController(panel);
        window->makeKeyAndVisible();
        runPending();
        pingMessages("looking.json", standard());
        if (std::string(c.answer) != "looking.json")
            pingMessages(c.answer, standard());
        if (c.prepare)
            c.prepare(*this);
        const bool otherShown = shownId() == "other";
        // "m" comes by its route.
        Json props = c.props;
        if (c.route == Route::Ping) {
            props["showAsModalOverRequestView"] = true;
        } else {
            props["showAtBottomOfRequestView"] = true;
            props["showAtBottomOfRequestViewString"] = "Read me";
        }
        Json messages = Json::array({ message("m", props) });
        for (const auto& other : c.rest)
            messages.push_back(other);
        pingMessages(c.answer, messages);
        if (c.route == Route::MapButton) {
            ASSERT_FALSE(screen->isMessageMapViewButtonHidden());
            settle(); // the button has come up
            ASSERT_TRUE(tap(*mapButton->button()->tapButton()));
            runPending();
        }
        EXPECT_EQ(shownId() == "m", c.shown);
        if (otherShown) {
            EXPECT_EQ(shownId(), "other");
        }
        // The rider backs out of a search that is up with its CANCEL.
        if (const auto search = std::dynamic_pointer_cast<rider::RQLocationSearchViewController>(screen->presentedViewController())) {
            ASSERT_TRUE(tap(*search->titleBar()->rightButton()));
        }
        settle();
        pictures.releaseDelayedAnswers();
        window.reset();
        panel.reset();
        screen.reset();
    }
}

// MARK: Quiet periods and the seen bookkeeping

TEST_F(RequestScreenMessagesTest, APersistentMessageComesBackAfterItsQuietPeriodAndIsNeverListedAsSeen)
{
    const Json persistent = Json::array(
        { message("p", { { "showAsModalOverRequestView", true }, { "showAsPersistentOverRequestViewWithTimeout", 3600 } }) });
    loadScreen();
    pingMessages("looking.json", persistent);
    ASSERT_EQ(shownId(), "p");
    const double shownAt = platform::Clock::current().secondsSince1970();
    tapLink("card close");
    settle();
    ASSERT_FALSE(screen->isShowingMessage());
    const auto dates = setting(RQRequestViewController::kSeenPersistentMessagesOnRequestViewKey);
    ASSERT_TRUE(dates && dates->contains("p"));
    EXPECT_NEAR((*dates)["p"].get<double>(), shownAt + 3600, 2);
    EXPECT_FALSE(setting(RQRequestViewController::kSeenMessagesOnRequestViewKey));
    EXPECT_TRUE(RQRequestViewController::isTimedOutMessage("p", RQRequestViewController::kSeenPersistentMessagesOnRequestViewKey));

    clock().advance(std::chrono::minutes(59));
    pingRevised("looking.json", persistent);
    EXPECT_FALSE(screen->isShowingMessage()) << "still within its hour";
    clock().advance(std::chrono::minutes(2));
    pingRevised("looking.json", persistent);
    EXPECT_EQ(shownId(), "p");
}

TEST_F(RequestScreenMessagesTest, AMessageWithoutTimeOutsDismissedNeverComesBackThroughAModelChange)
{
    const Json once = Json::array({ message("once", { { "showAsModalOverRequestView", true } }) });
    loadScreen();
    pingMessages("looking.json", once);
    ASSERT_EQ(shownId(), "once");
    tapLink("card close");
    settle();
    clock().advance(std::chrono::hours(48));
    pingRevised("looking.json", once);
    EXPECT_FALSE(screen->isShowingMessage());
    EXPECT_EQ(setting(RQRequestViewController::kSeenMessagesOnRequestViewKey), Json::array({ "once" }));
}

TEST_F(RequestScreenMessagesTest, AMarkedDismissalRemembersTheMessageByItsTimeOuts)
{
    struct Case {
        const char* name;
        Json props;
        bool seen;
        std::optional<double> overRequestView;
        std::optional<double> afterRequesting;
    };
    const Case cases[] = {
        { "no time-outs", Json::object(), true, std::nullopt, std::nullopt },
        { "persistent over the screen", { { "showAsPersistentOverRequestViewWithTimeout", 3600 } }, false, 3600, std::nullopt },
        { "persistent after requesting", { { "showAsPersistentAfterRequestingWithTimeout", 600 } }, false, std::nullopt, 600 },
        { "both", { { "showAsPersistentOverRequestViewWithTimeout", 60 }, { "showAsPersistentAfterRequestingWithTimeout", 90 } },
            false, 60, 90 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : { RQRequestViewController::kSeenMessagesOnRequestViewKey,
                 RQRequestViewController::kSeenPersistentMessagesOnRequestViewKey,
                 RQRequestViewController::kSeenPersistentMessagesAfterRequestingKey, RQRequestViewController::kOpenedMessagesKey })
            rider::RQUserDefaultsRider::setObject(std::nullopt, key);
        // A drawer list that is no list is started afresh.
        store(Json(5), rider::kSeenMessagesInMessagesDrawerSetting);
        loadScreen();
        auto props = c.props;
        props["showAsModalOverRequestView"] = true;
        pingMessages("looking.json", Json::array({ message("m", props) }));
        ASSERT_TRUE(screen->isShowingMessage());
        showIfHidden();
        settle();
        const double now = platform::Clock::current().secondsSince1970();
        EXPECT_TRUE(tap("card close link"));
        EXPECT_EQ(setting(RQRequestViewController::kSeenMessagesOnRequestViewKey).has_value(), c.seen);
        auto date = [](const char* key) -> std::optional<double> {
            auto dates = setting(key);
            return dates && dates->contains("m") ? std::optional((*dates)["m"].get<double>()) : std::nullopt;
        };
        auto expectDate = [&](const char* key, std::optional<double> timeout) {
            if (!timeout) {
                EXPECT_EQ(date(key), std::nullopt) << key;
            } else {
                EXPECT_NEAR(date(key).value_or(0), now + *timeout, 1) << key;
            }
        };
        expectDate(RQRequestViewController::kSeenPersistentMessagesOnRequestViewKey, c.overRequestView);
        expectDate(RQRequestViewController::kSeenPersistentMessagesAfterRequestingKey, c.afterRequesting);
        EXPECT_EQ(setting(rider::kSeenMessagesInMessagesDrawerSetting), Json::array({ "m" }));
        EXPECT_EQ(setting(RQRequestViewController::kOpenedMessagesKey), Json::array({ "m" }));
        settle();
        screen.reset();
    }
}

TEST_F(RequestScreenMessagesTest, AnUnmarkedDismissalMarksTheMessageOnlyWhenTheCalloutHasGone)
{
    std::shared_ptr<rider::RQModalViewController> verification;
    rider::RQRequestScreenSeam::shared().makeVerifyMobileViewController = [&](bool) {
        verification = std::make_shared<rider::RQModalViewController>();
        return verification;
    };
    loadScreen();
    // The rider has not confirmed the mobile number yet.
    pingMessages("looking.json", Json::array({ message("m", { { "showAsModalOverRequestView", true } }) }),
        [](Json& json) { json["client"]["hasConfirmedMobile"] = false; });
    ASSERT_TRUE(screen->isShowingMessage());
    // The screen appears in the window, and asks for the number's verification: the screen that
    // comes up over it sends the message away a moment later, without marking it.
    window = platform::Window::create();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    runPending();
    ASSERT_TRUE(verification);
    ASSERT_EQ(screen->presentedViewController(), verification);
    clock().advance(std::chrono::milliseconds(350));
    runPending();
    EXPECT_TRUE(screen->isShowingMessage()) << "still leaving";
    EXPECT_FALSE(setting(RQRequestViewController::kOpenedMessagesKey));
    EXPECT_FALSE(setting(RQRequestViewController::kSeenMessagesOnRequestViewKey));
    settle();
    EXPECT_FALSE(screen->isShowingMessage());
    EXPECT_EQ(setting(RQRequestViewController::kSeenMessagesOnRequestViewKey), Json::array({ "m" }));
    EXPECT_EQ(setting(RQRequestViewController::kOpenedMessagesKey), Json::array({ "m" }));
    EXPECT_EQ(setting(rider::kSeenMessagesInMessagesDrawerSetting), Json::array({ "m" }));
    // The callout that left does not stay behind in the screen's view.
    settle();
    for (const auto& subview : screen->view()->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<rider::RQSwipableCalloutView>(subview));
}

// MARK: Where the card sits and what it points at

TEST_F(RequestScreenMessagesTest, TheCalloutKindFollowsTheMessagesSwitchesAndWhatTheScreenShows)
{
    struct Case {
        const char* name;
        Json message;
        const char* answer;
        bool driverCard;
        Kind kind;
    };
    const Case cases[] = {
        { "a drawer message", message("x"), "looking.json", false, Kind::Drawer },
        { "a drawer message without its callout", message("x", { { "showMessageDrawerCallout", false } }), "looking.json", false,
            Kind::None },
        { "not in the drawer", message("x", { { "showInDrawer", false } }), "looking.json", false, Kind::None },
        { "a product the picker shows", message("x", Json::object(), 27), "looking.json", false, Kind::Product },
        { "a product without its callout", message("x", { { "showVehicleViewCallout", false } }, 27), "looking.json", false,
            Kind::Drawer },
        { "a product the picker lacks", message("x", Json::object(), 999), "looking.json", false, Kind::None },
        { "a product while the rider waits for the driver", message("x", Json::object(), 27), "waiting-accepted.json", false,
            Kind::None },
        { "the trip actions without a driver card", message("x", { { "showTripActionsButtonCallout", true } }, 27),
            "looking.json", false, Kind::None },
        { "the trip actions with a driver card", message("x", { { "showTripActionsButtonCallout", true } }, 27),
            "on-trip.json", true, Kind::TripActions },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.driverCard)
            composeTripViews();
        else
            composeWithoutDriverCard();
        pingRecorded("looking.json");
        loadScreen();
        pingMessages(c.answer, Json::array({ c.message }));
        auto shown = rider::RQMessages::sharedInstance()->messageForID("x");
        ASSERT_TRUE(shown);
        EXPECT_EQ(screen->calloutKindForMessage(*shown), c.kind);
        screen.reset();
    }
}

TEST_F(RequestScreenMessagesTest, TheCardSitsByItsAlignmentAndCalloutKind)
{
    composeTripViews();
    loadScreen();
    pingMessages("looking.json", standard());
    const double H = screen->view()->bounds().height();
    const double T = rider::RQTitleBar::height();
    const double S = screen->vehicleSelectionView()->vehicleSelectionSliderView()->frame().height();
    const auto& card = *driverCard;
    const double D = card.superview()->convertRect(card.frame(), screen->view().get()).y();
    const double h = kCardHeight;
    ASSERT_TRUE(screen->isMessageMapViewButtonHidden()) << "B is 0";
    struct Case {
        const char* alignment;
        Kind kind;
        double y;
    };
    const Case cases[] = {
        { "top", Kind::Drawer, 64 },
        { "top", Kind::None, 20 },
        { "top", Kind::Product, 20 },
        { "top", Kind::TripActions, 20 },
        { "bottom", Kind::Product, H - S - h - 20 },
        { "bottom", Kind::TripActions, D - h - 20 },
        { "bottom", Kind::Drawer, H - h - 20 },
        { "bottom", Kind::None, H - h - 20 },
        { "center", Kind::Product, (H - S - h) / 2 },
        { "center", Kind::Drawer, T + (H - T - h) / 2 },
        { "center", Kind::TripActions, (D - h) / 2 },
        { "middle", Kind::None, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.alignment) + " " + std::to_string(static_cast<int>(c.kind)));
        auto placed = rider::RQMessage::initWithMessageDictionary(message("x", { { "verticalAlignment", c.alignment } }));
        for (const auto& module : placed->modules())
            module->setHeight(module == placed->modules().front() ? kHeaderHeight : kModuleHeight);
        EXPECT_EQ(RQRequestViewController::messageViewHeight(*placed), h);
        EXPECT_DOUBLE_EQ(screen->messageViewY(*placed, c.kind, h), c.y);
    }
    // Without its header on the details, the card is shorter by the header.
    auto headless = rider::RQMessage::initWithMessageDictionary(message("x", { { "showHeaderOnFullScreen", false } }));
    for (const auto& module : headless->modules())
        module->setHeight(module == headless->modules().front() ? kHeaderHeight : kModuleHeight);
    EXPECT_EQ(RQRequestViewController::messageViewHeight(*headless), h - kHeaderHeight);
}

TEST_F(RequestScreenMessagesTest, TheCalloutPointsAtTheMessagesButtonOrHidesItsPointer)
{
    const Json plain { { "showInDrawer", false }, { "verticalAlignment", "bottom" }, { "showHeaderOnFullScreen", false } };
    Json plainOverTheScreen = plain;
    plainOverTheScreen["showAsModalOverRequestView"] = true;
    loadScreen();
    pingMessages("looking.json",
        Json::array({ message("drawer", { { "verticalAlignment", "top" }, { "showAsModalOverRequestView", true } }), message("plain", plain) }));

    auto callout = screen->messageSwipableCalloutView();
    ASSERT_TRUE(callout);
    EXPECT_FALSE(callout->hideCallout());
    EXPECT_EQ(callout->viewFrame().y(), 64);
    // The pointer aims just above the bottom of the messages button's picture at the right edge.
    const auto picture = platform::Image::named("messages_button_icon_callout");
    ASSERT_TRUE(picture);
    EXPECT_EQ(callout->calloutPoint().x, 375 - picture->size().width / 2 - 1);
    EXPECT_EQ(callout->calloutPoint().y, 20 + picture->size().height - 13);
    tapLink("card close");
    settle();

    // The next answer brings the other one up over the screen.
    pingMessages("looking.json", Json::array({ message("drawer", { { "verticalAlignment", "top" } }), message("plain", plainOverTheScreen) }));
    callout = screen->messageSwipableCalloutView();
    ASSERT_TRUE(callout);
    EXPECT_TRUE(callout->hideCallout());
    EXPECT_EQ(callout->calloutPoint().y, 667);
    EXPECT_TRUE(shownCard()->hideHeader);
    EXPECT_EQ(callout->viewFrame().maxY(), 667 - 20) << "20 points above the bottom";
}

TEST_F(RequestScreenMessagesTest, ATripActionsCalloutPointsUpFromTheCardsTripActionsButtonOverACopyOfTheCard)
{
    composeTripViews();
    loadScreen();
    show();
    // The trip starts; once the card has turned to the driver's photo, the message comes.
    pingMessages("on-trip.json", Json::array());
    waitForDriverPhoto();
    pingMessages("on-trip.json",
        Json::array({ message("trip", { { "showTripActionsButtonCallout", true }, { "showAsModalOverRequestView", true } }) }));
    const auto& callout = screen->messageSwipableCalloutView();
    ASSERT_TRUE(callout);
    // A still copy of the card lies in the backdrop's layer, under the backdrop, where the card is.
    std::shared_ptr<rider::RQDriverView> copy;
    for (const auto& part : callout->bottomDissolveView()->subviews()) {
        if (auto found = std::dynamic_pointer_cast<rider::RQDriverView>(part))
            copy = found;
    }
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, driverCard);
    const auto& card = *driverCard;
    EXPECT_EQ(copy->frame(), card.superview()->convertRect(card.frame(), screen->view().get()));
    EXPECT_EQ(read(*copy->nameLabel()), read(*card.nameLabel()));
    // The picture sits on the trip actions button, the pointer at its top.
    const auto button = driverCard->tripActionsButton();
    const auto at = button->superview()->convertRect(button->frame(), screen->view().get());
    std::shared_ptr<platform::View> picture;
    for (const auto& part : callout->middleSwipeView()->subviews())
        picture = part;
    ASSERT_TRUE(picture);
    EXPECT_DOUBLE_EQ(picture->frame().midX(), at.midX());
    EXPECT_DOUBLE_EQ(picture->frame().midY(), at.midY());
    EXPECT_EQ(callout->calloutPoint(), platform::Point(picture->frame().midX(), picture->frame().y()));
}

// MARK: How a message goes away

TEST_F(RequestScreenMessagesTest, EachWayOfDismissingMarksTheMessageAndNamesItsMethod)
{
    struct Case {
        const char* method;
        std::function<void(RequestScreenMessagesTest&, platform::View& card)> dismiss;
        std::function<void(RequestScreenMessagesTest&)> check;
    };
    const Case cases[] = {
        { "tapOutside",
            [](RequestScreenMessagesTest& t, platform::View&) {
                t.settle(); // The backdrop has come in.
                // Above the card, beside the title.
                EXPECT_TRUE(t.tapAt({ 187, 120 }));
            },
            {} },
        { "tapNativeCloseButton", [](RequestScreenMessagesTest& t, platform::View&) { t.tapLink("card close"); }, {} },
        { "native://cancel_button_tap",
            [](RequestScreenMessagesTest& t, platform::View&) { t.tapLink("card close link"); }, {} },
        { "swipe",
            [](RequestScreenMessagesTest& t, platform::View& card) { t.flingDown(card); },
            {} },
        { "calloutVehicleButton", [](RequestScreenMessagesTest& t, platform::View&) { t.tapCalloutProduct(); },
            [](RequestScreenMessagesTest& t) { EXPECT_EQ(t.screen->vehicleSelectionView()->selectedVehicleViewId(), 27); } },
        { "native://confirm_action",
            [](RequestScreenMessagesTest& t, platform::View&) { t.tapLink("card confirm link"); },
            [](RequestScreenMessagesTest& t) { EXPECT_TRUE(t.screen->isConfirmingRequest()); } },
        { "didSelectLocation",
            [](RequestScreenMessagesTest& t, platform::View&) { t.tapLink("card office"); },
            [](RequestScreenMessagesTest& t) {
                ASSERT_TRUE(t.screen->pickupLocation());
                EXPECT_EQ(t.screen->pickupLocation()->nickname(), "Office");
                EXPECT_EQ(t.lastReason(), "mobileMessagingLocationChange");
                EXPECT_EQ(t.screen->vehicleSelectionView()->selectedVehicleViewId(), 27);
            } },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const std::string id = "m" + std::to_string(index++);
        rider::RQUserDefaultsRider::setObject(std::nullopt, RQRequestViewController::kOpenedMessagesKey);
        loadScreen();
        show();
        pingMessages("looking.json", Json::array({ message(id, { { "showAsModalOverRequestView", true } }, 27) }));
        ASSERT_TRUE(shownCard());
        c.dismiss(*this, *shownCard()->view());
        settle();
        EXPECT_FALSE(screen->isShowingMessage());
        EXPECT_EQ(setting(RQRequestViewController::kOpenedMessagesKey), Json::array({ id }));
        if (c.check)
            c.check(*this);
        const auto dismissals = events("MessageDismiss");
        ASSERT_FALSE(dismissals.empty());
        EXPECT_EQ(dismissals.back()["parameters"]["messageID"], id);
        EXPECT_EQ(dismissals.back()["parameters"]["dismissMethod"], c.method);
        screen.reset();
    }
}

// A message for the chosen product comes up when the rider sets the pickup, in place of the confirm
// step.
TEST_F(RequestScreenMessagesTest, AConfirmationMessageIsLoggedAtTheConfirmView)
{
    loadScreen();
    pingMessages("looking.json", Json::array({ message("m", { { "showAfterRequestingVehicleViewId", 8 } }), message("other") }));
    show();
    settleMap();
    ASSERT_TRUE(tap(*screen->pickupCalloutView()));
    settle();
    ASSERT_EQ(shownId(), "m");
    EXPECT_FALSE(screen->isConfirmingRequest());
    const auto displays = events("MessageDisplay");
    ASSERT_EQ(displays.size(), 1U);
    EXPECT_EQ(displays[0]["parameters"]["location"], "confirmView");
}

// MARK: The message buttons

TEST_F(RequestScreenMessagesTest, TheMessagesButtonTellsWhetherUnseenDrawerMessagesWait)
{
    struct Case {
        const char* name;
        Json messages;
        Json seenInDrawer;
        bool confirming;
        const char* picture; // None: hidden.
    };
    const Case cases[] = {
        { "no messages", Json::array(), Json::array(), false, nullptr },
        { "none for the drawer", Json::array({ message("a", { { "showInDrawer", false } }) }), Json::array(), false, nullptr },
        { "an unseen drawer message", Json::array({ message("a"), message("b") }), Json::array({ "a" }), false, "messages_button_icon" },
        { "every drawer message seen", Json::array({ message("a") }), Json::array({ "a" }), false, "messages_button_icon_off" },
        { "while confirming", Json::array({ message("a") }), Json::array(), true, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.seenInDrawer, rider::kSeenMessagesInMessagesDrawerSetting);
        loadScreen();
        pingMessages("looking.json", c.messages);
        if (c.confirming)
            confirmPickup();
        const auto& bar = *screen->titleBar();
        EXPECT_EQ(bar.rightButtonVisible(), c.picture != nullptr);
        if (c.picture) {
            EXPECT_EQ(bar.rightButton()->backgroundImageForState(platform::ControlState::Normal), platform::Image::named(c.picture));
        }
        screen.reset();
    }
}

TEST_F(RequestScreenMessagesTest, TheMapButtonOffersTheFirstBottomMessageThatAppliesAndIsUsable)
{
    struct Case {
        const char* name;
        Json messages;
        Json opened;
        bool singleProduct;
        std::optional<std::string> shown; // None: hidden.
    };
    const Json bottom { { "showAtBottomOfRequestView", true }, { "showAtBottomOfRequestViewString", "Ride for less" } };
    Json persistent = bottom;
    persistent["showAsPersistantAtBottomOfRequestView"] = true;
    const Case cases[] = {
        { "none at the bottom", Json::array({ message("a") }), Json::array(), false, std::nullopt },
        { "one at the bottom", Json::array({ message("a"), message("b", bottom) }), Json::array(), false, "b" },
        { "opened", Json::array({ message("b", bottom) }), Json::array({ "b" }), false, std::nullopt },
        { "opened, but persistent", Json::array({ message("b", persistent) }), Json::array({ "b" }), false, "b" },
        { "the first opened, the next not", Json::array({ message("b", bottom), message("c", bottom) }), Json::array({ "b" }), false,
            "c" },
        { "bound to the selected product", Json::array({ message("b", bottom, 8) }), Json::array(), false, "b" },
        { "bound to another product", Json::array({ message("b", bottom, 27) }), Json::array(), false, std::nullopt },
        { "a city of one product", Json::array({ message("b", bottom) }), Json::array(), true, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.opened, RQRequestViewController::kOpenedMessagesKey);
        loadScreen();
        ASSERT_TRUE(mapButton);
        pingMessages("looking.json", c.messages, [&](Json& json) {
            if (c.singleProduct)
                json["city"]["vehicleViewsOrder"] = Json::array({ 8 });
        });
        EXPECT_EQ(screen->isMessageMapViewButtonHidden(), !c.shown);
        if (c.shown) {
            EXPECT_EQ(mapButton->mobileMessageID(), c.shown);
            EXPECT_EQ(mapButton->button()->textLabel()->text(), "RIDE FOR LESS");
            // Above the picker's panel, in sight.
            const auto& picker = *screen->vehicleSelectionView();
            EXPECT_EQ(mapButton->view()->frame().maxY(), picker.frame().maxY() - picker.panelHeight());
        }
        screen.reset();
    }
}

TEST_F(RequestScreenMessagesTest, TheMapButtonFollowsTheSelectedProductAndWaitsWhileThePickerFades)
{
    const Json bottom { { "showAtBottomOfRequestView", true }, { "showAtBottomOfRequestViewString", "Go black" } };
    loadScreen();
    show();
    pingMessages("looking.json", Json::array({ message("b", bottom, 27) }));
    EXPECT_TRUE(screen->isMessageMapViewButtonHidden());
    // POOL, in the row of the Economy stop, open with tavoX chosen.
    tapPickerProduct(27);
    ASSERT_EQ(screen->vehicleSelectionView()->selectedVehicleViewId(), 27);
    EXPECT_FALSE(screen->isMessageMapViewButtonHidden());
    EXPECT_EQ(mapButton->mobileMessageID(), "b");

    // The rider taps the pickup callout: the confirm step takes the button away and fades the
    // picker out. The service revises the message meanwhile; while the picker is faded, the button
    // waits.
    confirmPickup();
    ASSERT_EQ(screen->vehicleSelectionView()->alpha(), 0);
    ASSERT_TRUE(screen->isMessageMapViewButtonHidden());
    pingRevised("looking.json", Json::array({ message("b", bottom, 27) }));
    EXPECT_TRUE(screen->isMessageMapViewButtonHidden());
    EXPECT_EQ(mapButton->mobileMessageID(), std::nullopt);
    // Back from the confirm step (past the destination tutorial POOL's confirm step shows), the
    // picker shows whole and the rule runs again.
    settle();
    ASSERT_TRUE(tapAt(kOnTheMap));
    settle();
    cancelConfirmation();
    ASSERT_EQ(screen->vehicleSelectionView()->alpha(), 1);
    EXPECT_FALSE(screen->isMessageMapViewButtonHidden());
    EXPECT_EQ(mapButton->mobileMessageID(), "b");
    // tavoX, chosen next, has no message.
    tapPickerProduct(8);
    ASSERT_EQ(screen->vehicleSelectionView()->selectedVehicleViewId(), 8);
    EXPECT_TRUE(screen->isMessageMapViewButtonHidden());
}

TEST_F(RequestScreenMessagesTest, TappingTheMapButtonShowsItsMessageEvenWhenSeenAndLogsTheTap)
{
    const Json bottom { { "showAtBottomOfRequestView", true }, { "showAtBottomOfRequestViewString", "Read me" },
        { "showAsPersistantAtBottomOfRequestView", true } };
    store(Json::array({ "b" }), RQRequestViewController::kSeenMessagesOnRequestViewKey);
    loadScreen();
    show();
    pingMessages("looking.json", Json::array({ message("b", bottom) }));
    ASSERT_FALSE(screen->isMessageMapViewButtonHidden());
    ASSERT_FALSE(screen->isShowingMessage());
    settle(); // the button has come up
    ASSERT_TRUE(tap(*mapButton->button()->tapButton()));
    runPending();
    EXPECT_EQ(shownId(), "b");
    const auto taps = events("MessageMapViewButtonTap");
    ASSERT_EQ(taps.size(), 1U);
    EXPECT_EQ(taps[0]["parameters"].dump().find("\"b\"") != std::string::npos, true) << taps[0].dump();
}

// MARK: Where the state-machine screen differs

TEST_F(RequestScreenMessagesTest, OnlyTheClassicScreenRunsTheMapButtonRuleWhenADismissalEnds)
{
    const Json bottom { { "showAtBottomOfRequestView", true }, { "showAtBottomOfRequestViewString", "Read me" } };
    struct Case {
        const char* name;
        bool stateMachine;
        bool hiddenOnceDismissed;
    };
    const Case cases[] = { { "classic", false, true }, { "state machine", true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(Json::array(), RQRequestViewController::kOpenedMessagesKey);
        // Each case starts without messages, so that its own arrive as a change.
        pingMessages("looking.json", Json::array());
        if (c.stateMachine)
            loadVariant();
        else
            loadScreen();
        show();
        pingMessages("looking.json", Json::array({ message("b", bottom) }));
        ASSERT_FALSE(screen->isMessageMapViewButtonHidden());
        settle(); // the button has come up
        ASSERT_TRUE(tap(*mapButton->button()->tapButton()));
        runPending();
        ASSERT_EQ(shownId(), "b");
        tapLink("card close");
        settle();
        ASSERT_FALSE(screen->isShowingMessage());
        EXPECT_EQ(setting(RQRequestViewController::kOpenedMessagesKey), Json::array({ "b" }));
        EXPECT_EQ(screen->isMessageMapViewButtonHidden(), c.hiddenOnceDismissed);
        // The next message change finds the message opened.
        pingRevised("looking.json", Json::array({ message("b", bottom) }));
        EXPECT_TRUE(screen->isMessageMapViewButtonHidden());
        screen.reset();
    }
}

TEST_F(RequestScreenMessagesTest, TheStateMachineScreensProductCalloutSelectsInThePickerWhenTheExperimentOffersAPanel)
{
    int panelsAskedFor = 0;
    rider::RQRequestScreenSeam::shared().makeProductViewConfigurer = [&](const std::shared_ptr<platform::ViewController>&) {
        ++panelsAskedFor;
        return std::shared_ptr<rider::RQRequestScreenProductPanel>();
    };
    const auto inTreatment = [](Json& json) { json["client"]["activeExperiments"]["product_view"]["treatment_group_serial"] = 1; };
    pingMessages("looking.json", Json::array(), inTreatment);
    ASSERT_TRUE(rider::RQExperimentHelper::useProductView());
    loadVariant();
    show();
    pingMessages("looking.json", Json::array({ message("p", { { "showAsModalOverRequestView", true } }, 27) }), inTreatment);
    ASSERT_TRUE(shownCard());
    ASSERT_EQ(screen->calloutKindForMessage(*shownCard()->message()), Kind::Product);
    tapCalloutProduct();
    settle();
    EXPECT_FALSE(screen->isShowingMessage());
    EXPECT_EQ(screen->vehicleSelectionView()->selectedVehicleViewId(), 27);
    EXPECT_EQ(panelsAskedFor, 0);
}

TEST_F(RequestScreenMessagesTest, TheStateMachineScreensMessagesButtonHidesInItsConfirmingState)
{
    using Screen = rider::RQNewRequestViewController;
    const auto variant = loadVariant();
    pingMessages("looking.json", Json::array({ message("a") }));
    show();
    EXPECT_TRUE(screen->titleBar()->rightButtonVisible()) << "looking";
    confirmPickup();
    ASSERT_EQ(variant->state(), Screen::kStateConfirming);
    EXPECT_FALSE(screen->titleBar()->rightButtonVisible()) << "confirming";
    cancelConfirmation();
    ASSERT_EQ(variant->state(), Screen::kStateLooking);
    EXPECT_TRUE(screen->titleBar()->rightButtonVisible()) << "looking again";
}

TEST_F(RequestScreenMessagesTest, TheStateMachineScreensMapButtonFollowsItsMessagesWithoutWaitingForThePicker)
{
    using Screen = rider::RQNewRequestViewController;
    const Json bottom { { "showAtBottomOfRequestView", true }, { "showAtBottomOfRequestViewString", "Go black" } };
    Json renamed = bottom;
    renamed["showAtBottomOfRequestViewString"] = "Go black now";
    // The rider chooses a product in the open row of the Economy stop: tavoX (8) or POOL (27).
    const auto choose = [](RequestScreenMessagesTest& t, std::int32_t product) {
        t.tapPickerProduct(product);
        ASSERT_EQ(t.screen->vehicleSelectionView()->selectedVehicleViewId(), product);
    };
    // The rider holds a finger on the map: it goes full screen until the finger lifts.
    bool holding = false;
    const auto holdMap = [&](RequestScreenMessagesTest& t) {
        ASSERT_TRUE(t.longPressMap());
        holding = true;
        t.settle();
    };
    const auto liftFinger = [&](RequestScreenMessagesTest& t) {
        t.liftFromMap();
        holding = false;
        t.settle();
    };
    // The button offers a message bound to product 27, which the rider chose.
    const auto offeredFor27 = [&](RequestScreenMessagesTest& t) {
        t.pingMessages("looking.json", Json::array({ message("b", bottom, 27) }));
        choose(t, 27);
        ASSERT_FALSE(t.screen->isMessageMapViewButtonHidden());
    };
    struct Case {
        const char* name;
        std::function<void(RequestScreenMessagesTest&)> steps;
        bool hidden;
        std::int32_t state;
        std::optional<std::string> label;
    };
    const Case cases[] = {
        // The confirm step has faded the picker out: the button takes the message at once, before
        // the rider backs out to the whole picker.
        { "a message comes while the picker is faded",
            [&](RequestScreenMessagesTest& t) {
                t.confirmPickup();
                ASSERT_EQ(t.screen->vehicleSelectionView()->alpha(), 0);
                t.pingMessages("looking.json", Json::array({ message("b", bottom) }));
                EXPECT_FALSE(t.screen->isMessageMapViewButtonHidden());
                EXPECT_EQ(t.mapButton->mobileMessageID(), "b");
                t.cancelConfirmation();
            },
            false, Screen::kStateLooking, "GO BLACK" },
        { "a message comes while the map is full screen: the whole screen shows again",
            [&](RequestScreenMessagesTest& t) {
                holdMap(t);
                ASSERT_TRUE(t.screen->isFullScreen());
                t.pingMessages("looking.json", Json::array({ message("b", bottom) }));
            },
            false, Screen::kStateLooking, "GO BLACK" },
        { "the message stops applying: the screen stays as it is",
            [&](RequestScreenMessagesTest& t) {
                offeredFor27(t);
                choose(t, 8);
            },
            true, Screen::kStateLooking, std::nullopt },
        // The picker has slid off with the rest of the screen: the product changes because the
        // service no longer offers POOL, and the picker falls back on the city's default; the next
        // message change finds the message no longer applies.
        { "the message stops applying on the full-screen map: it stays full screen",
            [&](RequestScreenMessagesTest& t) {
                offeredFor27(t);
                holdMap(t);
                const auto withoutPool = [](Json& json) {
                    json["city"]["vehicleViewsOrder"] = Json::array({ 8, 3, 12, 31, 44 });
                    json["city"]["vehicleViews"].erase("27");
                };
                t.pingMessages("looking.json", Json::array({ message("b", bottom, 27) }), withoutPool);
                ASSERT_EQ(t.screen->vehicleSelectionView()->selectedVehicleViewId(), 8);
                t.pingRevised("looking.json", Json::array({ message("b", bottom, 27) }), withoutPool);
            },
            true, Screen::kStateLookingFullScreen, std::nullopt },
        { "the same message comes back with a new text",
            [&](RequestScreenMessagesTest& t) {
                offeredFor27(t);
                choose(t, 8);
                t.pingMessages("looking.json", Json::array({ message("b", renamed, 27) }));
                choose(t, 27);
            },
            false, Screen::kStateLooking, "GO BLACK NOW" },
        { "on the full-screen map the button slides off with the picker; back on the whole screen a tap shows its message",
            [&](RequestScreenMessagesTest& t) {
                t.pingMessages("looking.json", Json::array({ message("b", bottom) }));
                holdMap(t);
                EXPECT_FALSE(tap(*t.mapButton->button()->tapButton()));
                liftFinger(t);
                EXPECT_TRUE(tap(*t.mapButton->button()->tapButton()));
                runPending();
                EXPECT_EQ(t.shownId(), "b");
            },
            false, Screen::kStateLooking, "GO BLACK" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(Json::array(), RQRequestViewController::kOpenedMessagesKey);
        pingMessages("looking.json", Json::array());
        const auto variant = loadVariant();
        show();
        ASSERT_TRUE(mapButton);
        c.steps(*this);
        EXPECT_EQ(screen->isMessageMapViewButtonHidden(), c.hidden);
        EXPECT_EQ(variant->state(), c.state);
        EXPECT_EQ(screen->isFullScreen(), c.state == Screen::kStateLookingFullScreen);
        if (c.label) {
            EXPECT_EQ(mapButton->mobileMessageID(), "b");
            EXPECT_EQ(read(*mapButton->button()->textLabel()), *c.label);
        }
        if (holding)
            liftFinger(*this);
        settle();
        screen.reset();
    }
}

TEST_F(RequestScreenMessagesTest, TheStateMachineScreensMapButtonTakesTheScreensWidthAfterTheCentreButtonAMoveOrAZoom)
{
    struct Case {
        const char* name;
        std::function<void(RequestScreenMessagesTest&)> before;
        std::function<void(RequestScreenMessagesTest&)> trigger;
    };
    const platform::Coordinate2D elsewhere { kDevice.latitude + 0.01, kDevice.longitude };
    const Case cases[] = {
        // The centre button shows once the rider has moved the map away from the pickup.
        { "the centre button",
            [&](RequestScreenMessagesTest& t) {
                t.dragMapTo(elsewhere);
                t.settle();
            },
            [](RequestScreenMessagesTest& t) { ASSERT_TRUE(tap(*t.map().centerMapOnTripButton())); } },
        { "the end of a move", {}, [&](RequestScreenMessagesTest& t) { t.dragMapTo(elsewhere); } },
        { "the end of a zoom", {}, [&](RequestScreenMessagesTest& t) { t.pinchMap(); } },
    };
    for (const bool stateMachine : { false, true }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stateMachine ? ", state machine" : ", classic"));
            if (stateMachine)
                loadVariant();
            else
                loadScreen();
            show();
            ASSERT_TRUE(mapButton);
            if (c.before)
                c.before(*this);
            const auto button = mapButton->view();
            const auto before = button->frame();
            // The device's screen grows and the window takes its new bounds, as a host's window
            // follows the screen: the screen's views follow by their autoresizing, and the button
            // keeps the width it was made with.
            platform::Screen::main().setSize(platform::Screen::kSize414x736);
            screenWindow->setFrame(platform::Screen::main().bounds());
            platform::Window::layoutVisibleWindows();
            ASSERT_EQ(screen->topContainerView()->frame().width(), 414);
            ASSERT_EQ(button->frame(), before);
            c.trigger(*this);
            settle();
            // Only the state-machine screen fits the button again; it keeps its left edge and
            // height (its parked place follows the picker down the taller screen).
            EXPECT_EQ(button->frame().x(), before.x());
            EXPECT_EQ(button->frame().width(), stateMachine ? 414 : before.width());
            EXPECT_EQ(button->frame().height(), before.height());
            platform::Screen::main().setSize(platform::Screen::kSize375x667);
            screenWindow.reset();
            screen.reset();
        }
    }
}

} // namespace
} // namespace tavo::test
