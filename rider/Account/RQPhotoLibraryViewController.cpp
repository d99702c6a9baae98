/*
 * Lists the files it was given in a table under the title bar and hands one outcome back through a
 * callback. A tapped row and the close button both end in tell(), which uses the callback up, so
 * the first of them decides and later ones do nothing. The list is set at construction and not
 * changed afterwards, so a row number serves directly as an index into it.
 */
#include "rider/Account/RQPhotoLibraryViewController.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace rider {

namespace {

constexpr const char* kPhotoCellIdentifier = "photo_cell";

} // namespace

std::shared_ptr<RQPhotoLibraryViewController> RQPhotoLibraryViewController::create(
    std::vector<std::filesystem::path> files, Choice choice)
{
    return std::make_shared<RQPhotoLibraryViewController>(std::move(files), std::move(choice));
}

RQPhotoLibraryViewController::RQPhotoLibraryViewController(std::vector<std::filesystem::path> files, Choice choice)
    : m_files(std::move(files))
    , m_choice(std::move(choice))
{
}

RQPhotoLibraryViewController::~RQPhotoLibraryViewController() = default;

void RQPhotoLibraryViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setShowCloseButton(true);
    if (auto close = titleBar()->rightButton())
        close->setAccessibilityIdentifier("photoLibrary.close");
    setTitle(localizedCapitals("choose_photo"));
    auto& root = *view();
    const double barHeight = RQTitleBar::height();
    // The table takes what the bar leaves: with a bar of 64 in a view 600 high, it starts at 64
    // and is 536 high.
    const platform::Rect below { 0, barHeight, root.bounds().width(), root.bounds().height() - barHeight };
    m_tableView = platform::TableView::create(below);
    m_tableView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    // sharedAs needs a shared_ptr to own this screen already, so build it through create() or
    // make_shared, not on the stack.
    m_tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(sharedAs<RQPhotoLibraryViewController>()));
    m_tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(sharedAs<RQPhotoLibraryViewController>()));
    m_tableView->setAccessibilityIdentifier("photoLibrary.table");
    root.addSubview(m_tableView);
    // Checking once is enough, because the list doesn't change while the screen lives. The label
    // is added after the table, so it lies over the empty rows.
    if (m_files.empty()) {
        m_emptyLabel = platform::Label::create({ 20, barHeight + 40, root.bounds().width() - 40, 40 });
        m_emptyLabel->setTextAlignment(platform::TextAlignment::Center);
        m_emptyLabel->setTextColor(RQColor::tavoGrey120());
        m_emptyLabel->setFont(RQFont::book11());
        m_emptyLabel->setNumberOfLines(2);
        m_emptyLabel->setText(localized("no_photos_found"));
        root.addSubview(m_emptyLabel);
    }
    // Later subviews lie on top, so the bar is raised again once the table and label are in.
    root.bringSubviewToFront(*titleBar());
}

int RQPhotoLibraryViewController::numberOfRowsInSection(platform::TableView&, int)
{
    return static_cast<int>(m_files.size());
}

std::shared_ptr<platform::TableViewCell> RQPhotoLibraryViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& path)
{
    auto cell = table.dequeueReusableCell(kPhotoCellIdentifier);
    if (!cell) {
        cell = platform::TableViewCell::create(platform::TableViewCellStyle::Default, kPhotoCellIdentifier);
        cell->textLabel()->setTextColor(RQColor::tavoBlack80());
        cell->textLabel()->setFont(RQFont::boldSystemFont16());
    }
    // A negative row would turn into a huge unsigned number, so the one comparison with the size
    // rejects it too.
    const auto index = static_cast<std::size_t>(path.row());
    // Set on every pass, even to an empty text, since a reused cell would otherwise keep the name
    // of its earlier row.
    cell->textLabel()->setText(index < m_files.size() ? m_files[index].filename().string() : std::string());
    return cell;
}

void RQPhotoLibraryViewController::didSelectRow(platform::TableView&, const platform::IndexPath& path)
{
    const auto index = static_cast<std::size_t>(path.row());
    if (index < m_files.size())
        tell(m_files[index]);
}

void RQPhotoLibraryViewController::rightTitleBarButtonTouchUpInside(RQTitleBar&)
{
    tell(std::nullopt);
}

void RQPhotoLibraryViewController::tell(std::optional<std::filesystem::path> file)
{
    auto protector = shared_from_this(); // The presenter dismisses this screen.
    // The member is emptied before the call, so a second tap, or a callback that leads back here,
    // finds nothing to call. The local copy keeps the function alive while it runs.
    if (auto choice = std::exchange(m_choice, nullptr))
        choice(std::move(file));
}

} // namespace rider
