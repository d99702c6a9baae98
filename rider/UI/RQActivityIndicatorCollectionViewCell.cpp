/*
 * Builds a list row around one spinner: setUp() creates it stopped inside the container view,
 * updateConstraints() centres it there, and callers start or stop it through activityIndicator().
 */
#include "rider/UI/RQActivityIndicatorCollectionViewCell.h"

#include "rider/UI/LayoutConstraintAdditions.h"
#include "rider/UI/RQColor.h"

#include "platform/ui/ActivityIndicatorView.h"

namespace rider {

std::shared_ptr<RQActivityIndicatorCollectionViewCell> RQActivityIndicatorCollectionViewCell::create(
    const platform::Rect& frame)
{
    return make<RQActivityIndicatorCollectionViewCell>(frame);
}

void RQActivityIndicatorCollectionViewCell::setUp()
{
    RQCollectionViewCell::setUp();
    setStyle(0);
    m_activityIndicator = platform::ActivityIndicatorView::create(platform::ActivityIndicatorView::Style::Gray);
    m_activityIndicator->setColor(RQColor::blackColor());
    m_activityIndicator->setHidesWhenStopped(true);
    m_activityIndicator->stopAnimating();
    // Otherwise the autoresizing mask would turn into constraints of its own and fight the
    // centring pins below.
    m_activityIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView()->addSubview(m_activityIndicator);
}

void RQActivityIndicatorCollectionViewCell::updateConstraints()
{
    RQCollectionViewCell::updateConstraints();
    using platform::LayoutAttribute;
    // The member points to the derived class; this copy is a plain View pointer, the same type
    // that containerView() takes part with in pin().
    std::shared_ptr<platform::View> spinner = m_activityIndicator;
    addLayoutConstraints({ pin(spinner, LayoutAttribute::CenterX, containerView(), LayoutAttribute::CenterX),
        pin(spinner, LayoutAttribute::CenterY, containerView(), LayoutAttribute::CenterY) });
}

} // namespace rider
