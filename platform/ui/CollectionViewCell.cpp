/*
 * Stacks a cell's content view over its optional backgrounds and keeps that stack in step with the
 * selection and highlight flags. A change to a background or a flag ends in updateBackgrounds(),
 * which first calls installSubviews(). Until a shared_ptr owns the cell, views and flags are only
 * stored; the first such call after that adds the content view and places what was stored.
 */
#include "platform/ui/CollectionViewCell.h"

namespace platform {

CollectionViewCell::CollectionViewCell()
    : CollectionViewCell(Rect {})
{
}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame)
    , m_contentView(View::create({ {}, frame.size }))
{
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::installSubviews() const
{
    if (m_installed || weak_from_this().expired())
        return;
    // Set before the calls below, because updateBackgrounds() calls back into this method and
    // would otherwise recurse without end. The early return above leaves it false, so an unowned
    // cell tries again later.
    m_installed = true;
    auto self = std::const_pointer_cast<CollectionViewCell>(
        std::static_pointer_cast<const CollectionViewCell>(shared_from_this()));
    self->addSubview(m_contentView);
    self->updateBackgrounds();
}

const std::shared_ptr<View>& CollectionViewCell::contentView() const
{
    installSubviews();
    return m_contentView;
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view)
{
    if (m_backgroundView == view)
        return;
    // The old view is detached only while it is still a child of this cell; one that has moved to
    // another parent stays there.
    if (m_backgroundView && m_backgroundView->superview().get() == this)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    updateBackgrounds();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view)
{
    if (m_selectedBackgroundView == view)
        return;
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    updateBackgrounds();
}

void CollectionViewCell::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateBackgrounds();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    updateBackgrounds();
}

void CollectionViewCell::prepareForReuse()
{
    CollectionReusableView::prepareForReuse();
    // Both resets go through the virtual setters, so a subclass that overrides them sees the
    // change too.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::updateBackgrounds()
{
    installSubviews();
    if (!m_installed)
        return;
    // Back to front: background, selected background (when shown), content.
    std::size_t index = 0;
    if (m_backgroundView) {
        // The index moves on only past a background: with both views they go in at 0 and 1, while
        // a selected background alone takes 0.
        insertSubview(m_backgroundView, index++);
        m_backgroundView->setFrame(bounds());
    }
    if (m_selectedBackgroundView) {
        if (m_selected || m_highlighted) {
            insertSubview(m_selectedBackgroundView, index);
            m_selectedBackgroundView->setFrame(bounds());
        } else if (m_selectedBackgroundView->superview().get() == this) {
            m_selectedBackgroundView->removeFromSuperview();
        }
    }
}

void CollectionViewCell::layoutSubviews()
{
    installSubviews();
    CollectionReusableView::layoutSubviews();
    m_contentView->setFrame(bounds());
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(bounds());
}

} // namespace platform
