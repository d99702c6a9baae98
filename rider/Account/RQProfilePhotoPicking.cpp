/*
 * Runs the choice of a profile photo from sheet to finished square picture. pick() shows the sheet
 * and leaves a PhotoSheetAnswers object waiting for its dismissal. The library button leads
 * through openLibrary() to pickLibraryFile(), which tries the desktop's chooser first and falls
 * back to the application's own list. The chosen path comes back to useFile(), which reads, crops
 * and hands on the picture. The two callbacks travel along that chain, and `closed` comes after
 * `picked`.
 */
#include "rider/Account/RQProfilePhotoPicking.h"

#include "rider/Account/RQPhotoLibraryViewController.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/ImageAdditions.h"
#include "rider/UI/RQAlertController.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ViewController.h"

namespace rider::RQProfilePhotoPicking {

namespace {

using Picked = std::function<void(std::shared_ptr<platform::Image>)>;

// Calls `picked` only when a file was chosen, could be read and could be cut square; each other
// outcome returns without it.
void useFile(const std::optional<std::filesystem::path>& file, const Picked& picked)
{
    if (!file)
        return;
    auto picture = platform::readPictureFile(*file);
    if (!picture.image) {
        platform::log("profile photo not read: " + picture.failure);
        RQAlertController::alertControllerWithTitle(localized("photo_error_title"), localized("photo_error_message"), 0)->show();
        return;
    }
    if (auto square = squareImageWithWidth(*picture.image, kProfilePhotoWidth, ImageOrientation::Up))
        picked(square);
}

// The callbacks move into the lambda because the choice arrives after this function has returned.
// `closed` may be empty, hence the test.
void openLibrary(platform::ViewController& presenter, Picked picked, std::function<void()> closed)
{
    pickLibraryFile(presenter, [picked = std::move(picked), closed = std::move(closed)](std::optional<std::filesystem::path> file) {
        useFile(file, picked);
        if (closed)
            closed();
    });
}

// Answers the sheet: the library, or the camera where there is one (never on the desktop).
class PhotoSheetAnswers final : public platform::ActionSheetDelegate, public std::enable_shared_from_this<PhotoSheetAnswers> {
public:
    PhotoSheetAnswers(platform::ViewController& presenter, Picked picked, std::function<void()> closed, int libraryIndex)
        : m_presenter(presenter.weakAs<platform::ViewController>())
        , m_picked(std::move(picked))
        , m_closed(std::move(closed))
        , m_libraryIndex(libraryIndex)
    {
    }
    void actionSheetDidDismissWithButtonIndex(platform::ActionSheet&, int index) override
    {
        // current() may hold the last strong reference, so without this one the reset below could
        // destroy the object while its method is still running.
        auto keep = shared_from_this();
        current().reset();
        auto presenter = m_presenter.lock();
        if (presenter && index == m_libraryIndex)
            openLibrary(*presenter, m_picked, m_closed);
        else if (m_closed)
            m_closed();
    }
    static std::shared_ptr<PhotoSheetAnswers>& current()
    {
        static std::shared_ptr<PhotoSheetAnswers> answers;
        return answers;
    }

private:
    std::weak_ptr<platform::ViewController> m_presenter;
    Picked m_picked;
    std::function<void()> m_closed;
    int m_libraryIndex;
};

} // namespace

void pickLibraryFile(platform::ViewController& presenter, std::function<void(std::optional<std::filesystem::path>)> chosen)
{
    // Two lambdas may need the callback, but it can be moved from only once, so both share a
    // single copy.
    auto shared = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(chosen));
    const bool dialog = platform::ImagePicker::shared()->pickFromLibrary([shared](std::optional<std::filesystem::path> file) {
        (*shared)(std::move(file));
    });
    if (dialog)
        return;
    std::weak_ptr<platform::ViewController> weakPresenter = presenter.weakAs<platform::ViewController>();
    auto library = RQPhotoLibraryViewController::create(platform::picturesFolderFiles(),
        [weakPresenter, shared](std::optional<std::filesystem::path> file) {
            auto presenter = weakPresenter.lock();
            if (!presenter)
                return;
            // The callback runs as the completion of the dismissal, so whatever it shows, such as
            // the read error, does not collide with the list going away.
            presenter->dismissViewControllerAnimated(platform::Animated::Yes, [shared, file] { (*shared)(file); });
        });
    presenter.presentViewController(library, platform::Animated::Yes);
}

void pick(platform::ViewController& presenter, Picked picked, std::function<void()> closed)
{
    std::vector<std::string> buttons;
    if (platform::ImagePicker::shared()->isCameraAvailable())
        buttons.push_back(localized("take_photo"));
    buttons.push_back(localized("choose_from_library"));
    // The library is the last button: index 1 when the camera button precedes it, 0 when it stands
    // alone.
    const int libraryIndex = static_cast<int>(buttons.size()) - 1;
    auto answers = std::make_shared<PhotoSheetAnswers>(presenter, std::move(picked), std::move(closed), libraryIndex);
    // Keeps the answers alive once this function returns, until the dismissal resets it. There is
    // one slot, so a later pick() replaces the earlier answers.
    PhotoSheetAnswers::current() = answers;
    auto sheet = platform::ActionSheet::create(localized("edit_picture"), answers, localized("cancel"), std::nullopt, buttons);
    sheet->setActionSheetStyle(platform::ActionSheetStyle::BlackTranslucent);
    sheet->showInView(*presenter.view());
}

} // namespace rider::RQProfilePhotoPicking
