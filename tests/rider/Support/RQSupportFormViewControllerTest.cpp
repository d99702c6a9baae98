// The support form as a rider fills it in against the sandbox: every kind of row, the date picker
// in the keyboard's place, photos from the library, the submit rule, the ticket with its photos and
// the way back to the screen that started the path; and what the rider sees when the service fails.

#include "SupportFormFixture.h"

#include "rider/Support/RQSupportFormAnswers.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQCollectionViewLayout.h"
#include "rider/UI/RQFormCollectionViewCell.h"
#include "rider/UI/RQInputCollectionViewCell.h"
#include "rider/UI/RQButtonCollectionViewCell.h"
#include "rider/UI/RQLinkCollectionViewCell.h"
#include "rider/UI/RQPhoneNumberFormatter.h"
#include "rider/UI/RQPlaceholderTextView.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"

#include "platform/foundation/Application.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"

namespace tavo::test {
namespace {

using platform::Json;
using rider::localized;

// Fills in the support form by touch and keyboard against a sandbox service, then checks the
// answers held by the form's components and the tickets that reached the service. A test opens a
// form, reaches its rows by key, edits them and ends the edit, after which the answer is read from
// the component. Submitting sends the chosen photos and the ticket and returns to `home`. Failures
// are queued in the sandbox before the request they are meant for, and the alert's button tries
// again. Cells are fetched anew after a reload or a scroll.
class RQSupportFormViewControllerTest : public SupportFormFixture {
protected:
    // Types `text` into the field of row `key` after a tap on it.
    void typeInto(const std::string& key, const std::string& text)
    {
        auto cell = row<rider::RQInputCollectionViewCell>(key);
        // A failed ASSERT ends this helper but not the test that called it, which goes on to its
        // own checks.
        ASSERT_TRUE(cell);
        ASSERT_TRUE(tap(*cell->textView()));
        // The field gets time to take the focus before the keys are sent.
        settle();
        type(text);
    }
    std::string fieldText(const std::string& key)
    {
        auto cell = rowInPlace<rider::RQInputCollectionViewCell>(key);
        // A missing row gives a text that no field holds, so the comparison fails with a readable
        // message instead of following a null pointer.
        return cell ? cell->textView()->text() : std::string("<no row>");
    }
    bool submitEnabled() const { return form->submitButton()->isEnabled(); }
    static sandbox::Fault serverError()
    {
        sandbox::Fault fault;
        fault.kind = sandbox::FaultKind::ServerError;
        return fault;
    }
};

// Goes through the whole form once, in the order of a rider, and then compares the ticket with
// what was entered. Each answer is checked in the component first, so that a failure shows whether
// the row or the sending is at fault.
TEST_F(RQSupportFormViewControllerTest, ARiderFillsEveryKindOfRowAndTheTicketArrivesWithItsPhotos)
{
    clock().setSecondsSince1970(1797100000); // The rider writes on 2026-12-12, mid-morning.
    open(category("prob-driver"));
    ASSERT_TRUE(form->supportProblem());
    EXPECT_EQ(form->titleBar()->title(), rider::localizedCapitals("tell_us_more"));
    EXPECT_FALSE(submitEnabled()) << "the name, date, phone and consent are required";

    // A tick, and the tick again: the row's answer follows what it shows.
    ASSERT_TRUE(tapItem(*form->collectionView()->collectionView(), pathOf("rude")));
    settle();
    auto rude = row<rider::RQCollectionViewCell>("rude");
    EXPECT_FALSE(rude->accessoryView()->isHidden());
    // A tick is stored as the number 1, while the switch further down stores true; the ticket
    // carries the two forms unchanged.
    EXPECT_EQ(std::get<Json>(*component("rude")->inputObject()), 1);

    typeInto("name", "Sam");
    // Asking for a row far down scrolls the list, so the ticked row leaves the screen and its cell
    // can be used for another.
    row("photo");
    EXPECT_FALSE(row<rider::RQCollectionViewCell>("rude")->accessoryView()->isHidden()) << "the tick stays after scrolling";
    // A reused cell must not bring the tick along to a row that was not ticked.
    EXPECT_TRUE(row<rider::RQCollectionViewCell>("unsafe")->accessoryView()->isHidden());
    typeInto("stars", "2");
    ASSERT_TRUE(platform::Keyboard::shared().isVisible());
    ASSERT_TRUE(platform::Keyboard::shared().inputViewsWindow()) << "the done bar over the number pad";
    EXPECT_EQ(fieldText("stars"), "2");
    tapDone();
    EXPECT_EQ(std::get<Json>(*component("name")->inputObject()), "Sam");
    // The number pad's answer is kept as text, "2", and not as a number.
    EXPECT_EQ(std::get<Json>(*component("stars")->inputObject()), "2");

    // The date: the picker stands in the keyboard's place, each step shows at once, and the row
    // takes the date when editing ends.
    auto when = row<rider::RQFormCollectionViewCell>("when");
    ASSERT_TRUE(tap(*when->textView()));
    settle();
    auto inputs = platform::Keyboard::shared().inputViewsWindow();
    ASSERT_TRUE(inputs);
    EXPECT_EQ(form->datePicker()->window(), inputs);
    // The picker opens on today; a day back reads as yesterday, and another as the date itself.
    EXPECT_EQ(read(*form->datePicker()->valueLabel(platform::DatePickerColumn::Day)), "12");
    // The picker starts at the 12th, set by the clock at the top of the test. One step back is the
    // 11th, which the row calls yesterday, and a second is the 10th, which is far enough back to
    // be written out.
    ASSERT_TRUE(tap(*form->datePicker()->backButton(platform::DatePickerColumn::Day)));
    settle();
    EXPECT_EQ(read(*form->datePicker()->valueLabel(platform::DatePickerColumn::Day)), "11");
    EXPECT_EQ(when->textView()->text(), "Yesterday");
    ASSERT_TRUE(tap(*form->datePicker()->backButton(platform::DatePickerColumn::Day)));
    settle();
    EXPECT_EQ(read(*form->datePicker()->valueLabel(platform::DatePickerColumn::Day)), "10");
    EXPECT_EQ(when->textView()->text(), "Dec 10, 2026");
    // The row already shows the date, but the component has no answer until the edit ends.
    EXPECT_FALSE(component("when")->inputObject());
    tapDone();
    EXPECT_FALSE(platform::Keyboard::shared().inputViewsWindow());
    ASSERT_TRUE(component("when")->inputObject());
    // A date is held as a time point while texts, ticks and switches are held as Json; std::get
    // throws if the other kind is stored.
    EXPECT_EQ(std::get<std::chrono::system_clock::time_point>(*component("when")->inputObject()),
        form->datePicker()->date());

    typeInto("refund", "12");
    // The currency sign is put in by the row, not typed, and it stays in the answer that is sent.
    EXPECT_EQ(fieldText("refund"), "$12");
    tapDone();

    auto phone = row<rider::RQFormCollectionViewCell>("phone");
    EXPECT_TRUE(phone->imageView()->image()) << "the flag of the device's country";
    typeInto("phone", "4155550123");
    EXPECT_EQ(fieldText("phone"), "(415) 555-0123");
    tapDone();

    // The free photo button of the text area adds a photo; the row then offers a second one.
    typeInto("details", "He shouted");
    type("\n"); // A text area has no done bar: return ends its edit.
    auto details = row<rider::RQInputCollectionViewCell>("details");
    ASSERT_TRUE(details);
    // The text area has two photo buttons and shows one free one at a time, so the second stays
    // hidden until the first holds a photo.
    EXPECT_FALSE(details->optionalButtons()[0]->isHidden());
    EXPECT_TRUE(details->optionalButtons()[1]->isHidden());
    pickPhotoWith(*details->optionalButtons()[0], "choose_from_library");
    // Adding the photo reloads the row, so the cell is fetched again before its buttons and text
    // are read.
    details = row<rider::RQInputCollectionViewCell>("details");
    // The photos of a text area are kept apart from its text: the text is the input object and the
    // photos are the optional ones.
    ASSERT_EQ(component("details")->optionalInputObjects().size(), 1u);
    EXPECT_FALSE(details->optionalButtons()[1]->isHidden());
    EXPECT_EQ(details->textView()->text(), "He shouted") << "a reloaded row keeps what was written";

    auto agree = row<rider::RQCollectionViewCell>("agree");
    ASSERT_TRUE(tap(*agree->switchView()));
    settle();
    EXPECT_EQ(std::get<Json>(*component("agree")->inputObject()), true);

    // Take photo opens the library too: the desktop has no camera.
    auto photo = row<rider::RQButtonCollectionViewCell>("photo");
    // The next choice gives the picker a different file, so this row's photo is not the one
    // already added to the text area.
    picker->nextFile = writePicture("car.png", 0xCC3333);
    pickPhotoWith(*photo->button(), "take_photo");
    // The count covers both choices, which shows that taking a photo went through the same picker
    // as choosing one.
    EXPECT_EQ(picker->picks, 2);
    ASSERT_TRUE(component("photo")->inputObject());
    auto picked = std::get<std::shared_ptr<platform::Image>>(*component("photo")->inputObject());
    // A width of 24 at six tenths belongs to a picture 40 wide.
    EXPECT_DOUBLE_EQ(picked->size().width, 24) << "scaled to 0.6 of the picture";
    // The pointers are compared: the button shows the very image the component holds, not another
    // copy.
    EXPECT_EQ(row<rider::RQButtonCollectionViewCell>("photo")->button()->imageForState(platform::ControlState::Normal), picked);

    ASSERT_TRUE(submitEnabled());
    ASSERT_TRUE(tap(*form->submitButton()));
    // The uploads and the ticket need several rounds with the sandbox, so the test waits for the
    // return to the first screen, which marks success.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == home; }));
    settle();

    const auto tickets = sandbox.support().filedTickets();
    ASSERT_EQ(tickets.size(), 1u);
    const auto& ticket = tickets[0];
    EXPECT_EQ(ticket.body["problem_id"], "prob-driver");
    // The form was opened without a trip, so the key is left out altogether and is not sent as
    // null.
    EXPECT_FALSE(ticket.body.contains("trip_id"));
    // Answers are listed under each component's form key, such as "fk-name", and not under the key
    // the test uses to find the row.
    const auto& values = ticket.body["components"];
    EXPECT_EQ(values["fk-name"], "Sam");
    EXPECT_EQ(values["fk-rude"], 1);
    EXPECT_EQ(values["fk-stars"], "2");
    EXPECT_EQ(values["fk-refund"], "$12");
    EXPECT_EQ(values["fk-phone"], "(415) 555-0123");
    EXPECT_EQ(values["fk-details"], "He shouted");
    EXPECT_EQ(values["fk-agree"], true);
    // The day is compared and the time of day left open, since the picker was moved by whole days
    // from the time the form was opened.
    EXPECT_TRUE(values["fk-when"].get<std::string>().starts_with("2026-12-10T"));
    // The text area's photo is filed under the same form key as its text.
    ASSERT_EQ(ticket.photos.count("fk-details"), 1u);
    ASSERT_EQ(ticket.photos.at("fk-details").size(), 1u);
    ASSERT_EQ(ticket.photos.count("fk-photo"), 1u);
    for (const auto& [formId, pictures] : ticket.photos) {
        for (const auto& png : pictures) {
            // The bytes that arrived have to decode to a picture with a size, so an empty or
            // broken upload would be noticed.
            auto image = platform::Image::fromData(png);
            ASSERT_TRUE(image) << formId;
            EXPECT_GT(image->size().width, 0) << formId;
        }
    }
}

TEST_F(RQSupportFormViewControllerTest, AmountsAndPhoneNumbersFollowTheirOwnTyping)
{
    open(category("prob-driver"));
    typeInto("refund", "7");
    EXPECT_EQ(fieldText("refund"), "$7");
    // Deleting from "$7" must leave nothing, not a lone currency sign, which would otherwise look
    // like an answer.
    deleteBackward();
    EXPECT_EQ(fieldText("refund"), "") << "deleting the one digit empties the row";
    type("5");
    EXPECT_EQ(fieldText("refund"), "$5");
    tapDone();

    typeInto("phone", "4155550123");
    auto field = row<rider::RQFormCollectionViewCell>("phone")->textView();
    ASSERT_TRUE(tap(*field));
    settle();
    // A tap between "(41" and "5" puts the caret in the middle of the number.
    ASSERT_TRUE(tapAt(field->convertPoint(field->caretRectAt(3).center(), nullptr), field.get()));
    // The next check means something only with the caret inside the number; at the end of the text
    // an ordinary delete would give the same result.
    ASSERT_EQ(field->selectedRange().location, 3u);
    deleteBackward();
    // From 4155550123 the last 3 goes and leaves 415555012, which is formatted anew. Deleting at
    // the caret would have taken the 1 of the area code.
    EXPECT_EQ(field->text(), rider::RQPhoneNumberFormatter::formattedPhoneNumber("415555012", true))
        << "the last digit goes, wherever the caret was";
    tapDone();

    // Return ends the edit in a text area instead of starting a new line.
    typeInto("details", "Late");
    type("\n");
    EXPECT_FALSE(row<rider::RQInputCollectionViewCell>("details")->textView()->isFirstResponder());
    ASSERT_TRUE(component("details")->inputObject()) << row<rider::RQInputCollectionViewCell>("details")->textView()->text();
    // The kind is checked before std::get, which would throw on a date or a picture and hide what
    // went wrong.
    ASSERT_TRUE(std::holds_alternative<Json>(*component("details")->inputObject()));
    EXPECT_EQ(std::get<Json>(*component("details")->inputObject()), "Late");
}

// Answers the required rows one after another, so that the consent switch is the last thing
// missing, and then takes answers away again.
TEST_F(RQSupportFormViewControllerTest, TheSubmitButtonFollowsEveryChangeOfARequiredAnswer)
{
    open(category("prob-driver"));
    typeInto("name", "Sam");
    typeInto("phone", "4155550123");
    tapDone();
    auto when = row<rider::RQFormCollectionViewCell>("when");
    // Opening the picker and closing it without a step counts as an answer: the row takes the date
    // the picker stood on.
    ASSERT_TRUE(tap(*when->textView()));
    settle();
    tapDone();
    EXPECT_FALSE(submitEnabled()) << "the consent switch is still off";
    auto agree = row<rider::RQCollectionViewCell>("agree");
    ASSERT_TRUE(tap(*agree->switchView()));
    settle();
    EXPECT_TRUE(submitEnabled()) << "turning the switch on answers it at once";
    // A switch turned off again holds false, which counts as no answer for a required component.
    ASSERT_TRUE(tap(*agree->switchView()));
    settle();
    EXPECT_FALSE(submitEnabled()) << "turning it off takes the answer back";

    // Emptying a required field holds the ticket back again.
    ASSERT_TRUE(tap(*agree->switchView()));
    settle();
    // An empty text types nothing, so this call just puts the focus in the field.
    typeInto("name", "");
    auto name = row<rider::RQInputCollectionViewCell>("name")->textView();
    // Three deletes, one for each letter of "Sam".
    for (int i = 0; i < 3; ++i)
        deleteBackward();
    // Moving to another field ends the edit of the name, and Done then ends that one too, so the
    // button is judged with no edit open.
    ASSERT_TRUE(tap(*row<rider::RQInputCollectionViewCell>("stars")->textView()));
    settle();
    tapDone();
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(submitEnabled());
}

// Tests the rule behind the submit button directly on a component built from service JSON, one
// kind of value at a time.
TEST_F(RQSupportFormViewControllerTest, WhatCountsAsAnAnswerOfARequiredComponent)
{
    // Builds a required, visible component; the labels are the one part that differs between
    // callers, because a default value would come in through them.
    const auto made = [](Json labels) {
        auto read = platform::JSONAdapter::modelOfClass<rider::RQSupportComponent>(Json { { "id", "c" },
            { "type", "textinput" }, { "is_required", true }, { "is_hidden", false }, { "is_half_width", false },
            { "form_key_id", "fk-c" }, { "localized_content", { { "en", std::move(labels) } } } });
        EXPECT_TRUE(read);
        return *read;
    };
    struct Case {
        const char* name;
        std::optional<rider::RQSupportInputObject> value;
        bool answered;
    };
    // A stored value is not enough: null, an empty text, 0 and false are all set on the component
    // and still count as unanswered. A date or a picture counts simply by being there.
    const Case cases[] = {
        { "nothing", std::nullopt, false },
        { "null", Json(nullptr), false },
        { "an empty text", Json(""), false },
        { "a text", Json("Sam"), true },
        { "an unticked row", Json(0), false },
        { "a ticked row", Json(1), true },
        { "a switch off", Json(false), false },
        { "a switch on", Json(true), true },
        { "a date", std::chrono::system_clock::time_point(std::chrono::seconds(1)), true },
        { "a picture", platform::Image::withColor(platform::Color::white()), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new component for each case keeps the answer of one case from counting in the next.
        auto component = made(Json::object());
        component->setInputObject(c.value);
        EXPECT_EQ(rider::RQSupportFormComponentHasValue(*component), c.answered);
    }
    // A default value from the service answers the component before the rider does anything.
    EXPECT_TRUE(rider::RQSupportFormComponentHasValue(*made(Json { { "default_value", "Lost wallet" } })));
}

TEST_F(RQSupportFormViewControllerTest, TakingARequiredPhotoAwayHoldsTheTicketBack)
{
    // The wrong-fare form wants a photo of the receipt.
    open(category("prob-fare-review"));
    // The text is answered first, so the receipt is what still holds the button back.
    typeInto("details", "Charged twice");
    type("\n");
    EXPECT_FALSE(submitEnabled());

    // A photo added to the text area and taken away again: the free button moves back.
    auto details = row<rider::RQInputCollectionViewCell>("details");
    pickPhotoWith(*details->optionalButtons()[0], "choose_from_library");
    ASSERT_EQ(component("details")->optionalInputObjects().size(), 1u);
    details = row<rider::RQInputCollectionViewCell>("details");
    // A button that already holds a photo offers to remove it, so the same button serves for
    // adding and taking away.
    pickPhotoWith(*details->optionalButtons()[0], "fare_split_remove");
    EXPECT_TRUE(component("details")->optionalInputObjects().empty());
    // With no photo left, the first button is the free one again and the second goes back into
    // hiding.
    EXPECT_TRUE(row<rider::RQInputCollectionViewCell>("details")->optionalButtons()[1]->isHidden());

    pickPhotoWith(*row<rider::RQButtonCollectionViewCell>("receipt")->button(), "choose_from_library");
    ASSERT_TRUE(component("receipt")->inputObject());
    EXPECT_TRUE(submitEnabled());
    pickPhotoWith(*row<rider::RQButtonCollectionViewCell>("receipt")->button(), "fare_split_remove");
    EXPECT_FALSE(component("receipt")->inputObject());
    EXPECT_FALSE(submitEnabled()) << "the required photo is gone";

    // A file that is no picture changes nothing and says why.
    picker->nextFile = dataDir() / "notes.png";
    // The file has a picture's name but not its contents, so it can be told apart only by decoding
    // it. The stream is a temporary and closes at the end of this statement, before the picker
    // hands the file over.
    std::ofstream(*picker->nextFile) << "not a picture";
    pickPhotoWith(*row<rider::RQButtonCollectionViewCell>("receipt")->button(), "choose_from_library");
    // The receipt was empty before this choice and has to stay empty.
    EXPECT_FALSE(component("receipt")->inputObject());
    ASSERT_TRUE(tapAlertButton(localized("ok"))) << "the rider is told the file is no picture";
}

TEST_F(RQSupportFormViewControllerTest, AFailedFetchOrTicketSaysSoAndTriesAgain)
{
    // The fault is queued before open(), because opening the form sends the request it is meant
    // for. It applies to one request, so trying again gets through.
    sandbox.failNext("/support/nodes/prob-lost-item", serverError());
    open(category("prob-lost-item", "issue"));
    EXPECT_FALSE(form->supportProblem());
    // Until the form has loaded, the list has no section at all, so asking for the rows of section
    // 0 has to wait.
    EXPECT_EQ(list().numberOfSections(), 0);
    ASSERT_TRUE(tapAlertButton(localized("try_again"))) << "the rider is told the form did not load";
    ASSERT_TRUE(runUntil([&] { return form->supportProblem() != nullptr; }));
    settle();
    EXPECT_EQ(list().numberOfItemsInSection(0), 3);

    typeInto("item", "Umbrella");
    typeInto("phone", "4155550123");
    tapDone();
    ASSERT_TRUE(submitEnabled());
    sandbox.failNext("/support/tickets", serverError());
    ASSERT_TRUE(tap(*form->submitButton()));
    // A failed ticket leaves the form on screen, so there is no return to wait for; the loading
    // view going away marks the end of the attempt.
    ASSERT_TRUE(runUntil([&] { return !form->loadingView(); }));
    settle();
    EXPECT_EQ(navigation->topViewController(), form) << "the form stays filled in";
    EXPECT_EQ(fieldText("item"), "Umbrella");
    EXPECT_TRUE(sandbox.support().filedTickets().empty());
    ASSERT_TRUE(tapAlertButton(localized("try_again"))) << "the rider is told the ticket was not filed";
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == home; }));
    settle();
    // Exactly one ticket: the failed attempt left none behind, and trying again sent the kept
    // answers once.
    ASSERT_EQ(sandbox.support().filedTickets().size(), 1u);
    EXPECT_EQ(sandbox.support().filedTickets()[0].body["components"]["fk-item"], "Umbrella");
}

// Fails the upload and not the ticket itself. The ticket must then not be sent, since it would
// reach the service without the receipt.
TEST_F(RQSupportFormViewControllerTest, APhotoThatDidNotUploadHoldsTheTicketBackAndTheRiderIsTold)
{
    open(category("prob-fare-review"));
    typeInto("details", "Charged twice");
    type("\n");
    pickPhotoWith(*row<rider::RQButtonCollectionViewCell>("receipt")->button(), "choose_from_library");
    ASSERT_TRUE(submitEnabled());

    sandbox.failNext("/support/uploads", serverError());
    ASSERT_TRUE(tap(*form->submitButton()));
    ASSERT_TRUE(runUntil([&] { return !form->loadingView(); }));
    settle();
    EXPECT_TRUE(sandbox.support().filedTickets().empty()) << "no ticket without the photo the rider chose";
    EXPECT_EQ(navigation->topViewController(), form);
    // Trying again has to send the photo once more and then the ticket, without the rider choosing
    // the photo again.
    ASSERT_TRUE(tapAlertButton(localized("try_again"))) << "the rider is told the ticket was not filed";
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == home; }));
    settle();
    ASSERT_EQ(sandbox.support().filedTickets().size(), 1u);
    EXPECT_EQ(sandbox.support().filedTickets()[0].photos.count("fk-receipt"), 1u) << "filed with its photo";
}

TEST_F(RQSupportFormViewControllerTest, AFormAboutATripShowsItAndFilesItsId)
{
    open(category("prob-lost-item", "issue"), trip());
    ASSERT_TRUE(form->tripLabel());
    // The label is searched for the two places of the trip, so the text before them is left open;
    // the message prints the whole label on a failure.
    EXPECT_EQ(read(*form->tripLabel()).find("\u2022 Ferry Building \u2022 Mission Dolores") != std::string::npos, true)
        << read(*form->tripLabel());
    EXPECT_TRUE(form->titleBar()->rightButtonVisible());
    typeInto("item", "Keys");
    typeInto("phone", "4155550123");
    tapDone();
    ASSERT_TRUE(tap(*form->submitButton()));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == home; }));
    settle();
    ASSERT_EQ(sandbox.support().filedTickets().size(), 1u);
    // The id of the trip handed to open() travels in the ticket's body beside the answers.
    EXPECT_EQ(sandbox.support().filedTickets()[0].body["trip_id"], "past-surge");
}

TEST_F(RQSupportFormViewControllerTest, RowsTakeTheirWidthsAndAFaqHasNoSubmitButton)
{
    open(category("prob-driver"));
    const double listWidth = form->collectionView()->bounds().width();
    const double rowWidth = rider::RQCollectionViewCell::cellWidthWithStyle(4, listWidth);
    const auto insets = form->collectionView()->flowLayout()->sectionInset();
    // Ticks and the switch run across the list between the section's insets, while text rows take
    // the width of the cell style.
    const double fullWidth = listWidth - insets.left - insets.right;
    struct Case {
        const char* key;
        double width;
    };
    // Two half-width rows and the gap between them fill one text row: for a row of 300 points each
    // half is 150 - 7.5 = 142.5, and 2 * 142.5 + 15 = 300.
    const Case cases[] = {
        { "name", rowWidth },
        { "stars", rowWidth / 2 - 7.5 },
        { "when", rowWidth / 2 - 7.5 },
        { "rude", fullWidth },
        { "agree", fullWidth },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto cell = row(c.key);
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(cell->frame().width(), c.width);
    }
    EXPECT_TRUE(form->submitButtonIsLaidOut());
    EXPECT_FALSE(form->submitButton()->isHidden());

    // A second open() puts another form in place, so `form` below is the help article and not the
    // report.
    open(category("prob-update-card", "faq"));
    // A hidden button must not keep its place in the layout, or an empty strip would stay below
    // the article.
    EXPECT_FALSE(form->submitButton()->isHidden() && form->submitButtonIsLaidOut());
    EXPECT_TRUE(form->submitButton()->isHidden());
    auto link = row<rider::RQLinkCollectionViewCell>("more");
    ASSERT_TRUE(link);
    ASSERT_TRUE(tap(*link->linkButton()));
    // The list must have an entry before back() is called on it.
    ASSERT_FALSE(platform::Application::shared().openedURLsForTesting().empty());
    EXPECT_EQ(platform::Application::shared().openedURLsForTesting().back(), "https://help.sandbox.example/payment");
}

TEST_F(RQSupportFormViewControllerTest, Snapshots)
{
    const auto folder = snapshotsBeside(__FILE__);
    for (const platform::Size size : { platform::Size { 375, 667 }, platform::Size { 320, 568 } }) {
        const std::string suffix = size.width > 350 ? "_375x667.png" : "_320x568.png";
        // The screen gets its size before the form is opened, so the first layout is already the
        // right one.
        platform::Screen::main().setSize(size);
        open(category("prob-driver"), trip(), size);
        ASSERT_TRUE(tapItem(*form->collectionView()->collectionView(), pathOf("rude")));
        typeInto("name", "Sam");
        typeInto("phone", "4155550123");
        tapDone();
        // Asking for the first row scrolls back up after the edits further down, so the picture
        // shows the top of the form.
        row("header");
        expectLooksLike(*platform::Renderer::renderScreen(), folder, "support_form_top" + suffix);

        auto details = row<rider::RQInputCollectionViewCell>("details");
        pickPhotoWith(*details->optionalButtons()[0], "choose_from_library");
        ASSERT_TRUE(tap(*row<rider::RQCollectionViewCell>("agree")->switchView()));
        settle();
        pickPhotoWith(*row<rider::RQButtonCollectionViewCell>("photo")->button(), "choose_from_library");
        // In the same way this brings the lower rows into view for the second picture.
        row("rules");
        expectLooksLike(*platform::Renderer::renderScreen(), folder, "support_form_bottom" + suffix);

        ASSERT_TRUE(tap(*row<rider::RQFormCollectionViewCell>("when")->textView()));
        settle();
        expectLooksLike(*platform::Renderer::renderScreen(), folder, "support_form_date_picker" + suffix);
        // Closes the picker, so the next size does not start with its window still open.
        tapDone();
    }
}

} // namespace
} // namespace tavo::test
