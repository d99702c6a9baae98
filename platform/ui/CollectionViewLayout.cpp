/*
 * Tracks whether a layout must be prepared again and links it to its collection view through a
 * weak pointer, so the layout doesn't keep the view alive. Invalidating, attaching and detaching
 * raise the flag; prepareIfNeeded() lowers it.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionView.h"

#include <stdexcept>

namespace platform {

CollectionViewLayout::CollectionViewLayout() = default;

CollectionViewLayout::~CollectionViewLayout() = default;

void CollectionViewLayout::invalidateLayout()
{
    m_needsPrepare = true;
    if (auto view = collectionView())
        view->layoutDidInvalidate();
}

void CollectionViewLayout::registerDecorationView(const std::string& kind, DecorationFactory factory)
{
    if (kind.empty())
        throw std::invalid_argument("CollectionViewLayout::registerDecorationView: a kind is needed");
    m_decorationFactories[kind] = std::move(factory);
}

void CollectionViewLayout::attach(const std::shared_ptr<CollectionView>& view)
{
    // Attaching the same view again is allowed, and a view that has been destroyed no longer
    // counts.
    if (auto current = collectionView(); current && current != view)
        throw std::logic_error("CollectionViewLayout: a layout serves one collection view at a time");
    m_collectionView = view;
    m_needsPrepare = true;
}

void CollectionViewLayout::detach()
{
    m_collectionView.reset();
    m_needsPrepare = true;
}

void CollectionViewLayout::prepareIfNeeded()
{
    if (!m_needsPrepare)
        return;
    // Lowered before the call, so an invalidation made inside prepareLayout() stays pending
    // instead of being overwritten.
    m_needsPrepare = false;
    prepareLayout();
}

std::shared_ptr<CollectionReusableView> CollectionViewLayout::makeDecorationView(
    const std::string& kind) const
{
    auto it = m_decorationFactories.find(kind);
    if (it == m_decorationFactories.end() || !it->second)
        return nullptr;
    return it->second();
}

} // namespace platform
