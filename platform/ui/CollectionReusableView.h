#pragma once

// A view a collection view shows for one of its elements and reuses when the element scrolls
// away: the base of cells, supplementary views (section headers and footers) and decoration
// views. Main thread only.

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {

class CollectionViewLayoutAttributes;

class CollectionReusableView : public View {
public:
    CollectionReusableView();
    explicit CollectionReusableView(const Rect& frame);
    ~CollectionReusableView() override;

    // The identifier it was registered under (the decoration kind for decoration views).
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }

    // Before the collection view hands the view out again.
    virtual void prepareForReuse() { }
    // Places the view as the layout says; subclasses of layouts with their own attributes read
    // them here (and call this).
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes&);

private:
    friend class CollectionView;
    std::string m_reuseIdentifier;
};

} // namespace platform
