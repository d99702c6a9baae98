/*
 * Lays the pages in one row and moves the whole row by a single offset. Drag steps add to that
 * offset, while a release or a call to setPageNumber sets it to minus the page number times the
 * width; both lead to updateViewsForXOffset, which places the frames. Drags arrive through a pan
 * lock, whose listener is a forwarder made with a weak reference to the module. When the page
 * number changes, the delegate hears of it before the pages move.
 */
#include "rider/Request/RQHorizontalPagingPanelModule.h"

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "rider/Request/RQPanListenerForwarder.h"

namespace rider {

std::shared_ptr<RQHorizontalPagingPanelModule> RQHorizontalPagingPanelModule::create()
{
    return std::make_shared<RQHorizontalPagingPanelModule>();
}

RQHorizontalPagingPanelModule::RQHorizontalPagingPanelModule() = default;

RQHorizontalPagingPanelModule::~RQHorizontalPagingPanelModule() = default;

const std::shared_ptr<RQDirectionalLockPanAttachment>& RQHorizontalPagingPanelModule::directionalPanLock()
{
    if (!m_directionalPanLock)
        m_directionalPanLock = std::make_shared<RQDirectionalLockPanAttachment>();
    return m_directionalPanLock;
}

void RQHorizontalPagingPanelModule::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Listeners registered before (the configurer) hear each step first.
    directionalPanLock()->registerListener(
        std::make_shared<RQPanListenerForwarder>(std::weak_ptr(sharedAs<RQHorizontalPagingPanelModule>())));
    directionalPanLock()->attachToView(view(), RQDirectionalLockPanAttachment::kHorizontal);
}

// The frames depend on the view's size, so they are computed anew after each layout pass.
void RQHorizontalPagingPanelModule::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    updateViewsForXOffset();
}

void RQHorizontalPagingPanelModule::setPages(const Pages& pages)
{
    // Compares pointers, not contents: the same views in the same order leave the hierarchy
    // untouched.
    if (pages == m_pages)
        return;
    for (const auto& page : m_pages)
        page->removeFromSuperview();
    m_pages = pages;
    auto root = view();
    for (const auto& page : m_pages)
        root->addSubview(page);
    updateViewsForXOffset();
}

void RQHorizontalPagingPanelModule::setCurrentXOffset(double offset)
{
    if (offset == m_currentXOffset)
        return;
    m_currentXOffset = offset;
    updateViewsForXOffset();
}

void RQHorizontalPagingPanelModule::updateViewsForXOffset()
{
    // Before the view loads, the offset is only stored; a later layout pass applies it.
    if (!isViewLoaded())
        return;
    const auto b = view()->bounds();
    // With a width of 320 and an offset of -320, page 0 sits at -320, page 1 at 0 and page 2 at
    // 320.
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setFrame({ static_cast<double>(i) * b.width() + m_currentXOffset, 0, b.width(), b.height() });
}

void RQHorizontalPagingPanelModule::setPageNumber(std::size_t page, bool animated)
{
    setPageNumber(page, 1.0, animated);
}

void RQHorizontalPagingPanelModule::setPageNumber(std::size_t page, double dragVelocity, bool animated)
{
    auto protector = shared_from_this(); // The delegate may let the module go.
    if (page != m_currentPageNumber) {
        m_currentPageNumber = page;
        if (auto delegate = m_delegate.lock())
            delegate->horizontalPagingPanelModuleDidChangeToPageNumber(*this, page);
    }
    // Set even when the page is unchanged, which is how a short drag springs back: on page 1 at
    // width 320, an offset of -290 returns to -320.
    m_currentXOffset = -view()->bounds().width() * static_cast<double>(m_currentPageNumber);
    if (!animated) {
        updateViewsForXOffset();
        return;
    }
    platform::AnimationOptions options;
    options.allowUserInteraction = true;
    options.curve = platform::AnimationCurve::EaseOut;
    platform::Animation::animateWithSpring(kSpringDuration, platform::Duration::zero(), kSpringDamping, dragVelocity, options,
        [this] { updateViewsForXOffset(); });
}

void RQHorizontalPagingPanelModule::lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer& pan, platform::Point d, float velocity)
{
    const auto state = pan.state();
    if (state == platform::GestureRecognizerState::Began || state == platform::GestureRecognizerState::Changed) {
        // Each step brings the movement since the previous one, not the distance from the start,
        // so the steps are summed.
        m_currentXOffset += d.x;
        updateViewsForXOffset();
        return;
    }
    // Ended, or cancelled by the system: the pages settle on a page either way.
    const bool ended = state == platform::GestureRecognizerState::Ended;
    // A leftward release has negative velocity and goes one page on. With two pages, page 1 fails
    // the test 1 + 1 < 2 and springs back, as does a release at zero velocity. Adding one to the
    // page, instead of subtracting one from the unsigned size, keeps the test right for an empty
    // list, where the subtraction would wrap.
    if (ended && velocity < 0 && m_currentPageNumber + 1 < m_pages.size())
        setPageNumber(m_currentPageNumber + 1, velocity, true);
    else if (ended && velocity > 0 && m_currentPageNumber > 0)
        setPageNumber(m_currentPageNumber - 1, velocity, true);
    else
        setPageNumber(m_currentPageNumber, 1.0, true);
}

} // namespace rider
