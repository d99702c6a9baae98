#pragma once

// The application's own photo library, for a desktop without a file chooser: the PNG and JPEG
// files of the pictures folder, one row each, named by their file names. A row tells the choice;
// the close button tells a cancel. It never dismisses itself. Main thread only.
//
//   auto library = RQPhotoLibraryViewController::create(platform::picturesFolderFiles(),
//       [](std::optional<std::filesystem::path> file) { ... });
//   presenter->presentViewController(library, platform::Animated::Yes);

#include "rider/UI/RQModalViewController.h"

#include "platform/ui/TableView.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rider {

class RQPhotoLibraryViewController final : public RQModalViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
public:
    using Choice = std::function<void(std::optional<std::filesystem::path>)>;

    static std::shared_ptr<RQPhotoLibraryViewController> create(std::vector<std::filesystem::path> files, Choice);
    RQPhotoLibraryViewController(std::vector<std::filesystem::path> files, Choice);
    ~RQPhotoLibraryViewController() override;

    const std::shared_ptr<platform::TableView>& tableView() const { return m_tableView; }

    std::optional<std::string> analyticsImpressionEventName() const override { return std::nullopt; }
    void viewDidLoad() override;
    void rightTitleBarButtonTouchUpInside(RQTitleBar&) override;

    int numberOfSections(platform::TableView&) override { return 1; }
    int numberOfRowsInSection(platform::TableView&, int) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    void tell(std::optional<std::filesystem::path>);

    std::vector<std::filesystem::path> m_files;
    Choice m_choice;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<platform::Label> m_emptyLabel;
};

} // namespace rider
