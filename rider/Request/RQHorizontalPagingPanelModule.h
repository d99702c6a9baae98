#pragma once

// A panel module that lays its pages side by side and pages them horizontally: the pages follow
// the rider's horizontal drag, and a release goes one page on, one back, or springs back to the
// current page. Its delegate hears each real change of page. Main thread only.
//
//   auto pager = RQHorizontalPagingPanelModule::create();
//   pager->setPages({ first, second });
//   pager->setPageNumber(1, true);

#include "platform/ui/ViewController.h"
#include "rider/UI/RQDirectionalLockPanAttachment.h"

#include <memory>
#include <vector>

namespace rider {

class RQHorizontalPagingPanelModule;

class RQHorizontalPagingPanelModuleDelgate {
public:
    virtual ~RQHorizontalPagingPanelModuleDelgate() = default;
    virtual void horizontalPagingPanelModuleDidChangeToPageNumber(RQHorizontalPagingPanelModule&, std::size_t page) = 0;
};

class RQHorizontalPagingPanelModule : public platform::ViewController, public RQDirectionalLockPanAttachmentListener {
public:
    using Pages = std::vector<std::shared_ptr<platform::View>>;

    static constexpr platform::Duration kSpringDuration = std::chrono::seconds(1);
    static constexpr double kSpringDamping = 0.8;

    static std::shared_ptr<RQHorizontalPagingPanelModule> create();
    RQHorizontalPagingPanelModule();
    ~RQHorizontalPagingPanelModule() override;

    std::weak_ptr<RQHorizontalPagingPanelModuleDelgate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<RQHorizontalPagingPanelModuleDelgate> d) { m_delegate = std::move(d); }
    std::size_t currentPageNumber() const { return m_currentPageNumber; }
    const Pages& pages() const { return m_pages; }
    // A list other than the one held replaces the pages.
    void setPages(const Pages&);
    // Goes to the page with velocity 1; the current page sends nothing but still resets the offset.
    void setPageNumber(std::size_t page, bool animated);
    // The first page's x: 0 on page 0, minus one page width per page further on.
    double currentXOffset() const { return m_currentXOffset; }
    void setCurrentXOffset(double);
    // Made on first use; the module listens to it once its view is loaded.
    const std::shared_ptr<RQDirectionalLockPanAttachment>& directionalPanLock();

    // RQDirectionalLockPanAttachmentListener
    void lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer&, platform::Point translationDifferential, float velocity) override;

    // ViewController
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

protected:
    void setPageNumber(std::size_t page, double dragVelocity, bool animated);
    void updateViewsForXOffset();

private:
    std::size_t m_currentPageNumber { 0 };
    Pages m_pages;
    std::shared_ptr<RQDirectionalLockPanAttachment> m_directionalPanLock;
    double m_currentXOffset { 0 };
    std::weak_ptr<RQHorizontalPagingPanelModuleDelgate> m_delegate;
};

} // namespace rider
