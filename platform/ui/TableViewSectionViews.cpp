/*
 * Keeps the header and footer views on screen in two maps keyed by section number. layout() fills
 * them through `make` and empties them through recycle(), which sorts views by whether they have a
 * reuse identifier. A number that already has a view is not asked about again, so recycleAll()
 * must come first when sections are renumbered or their views should change.
 */
#include "platform/ui/TableViewSectionViews.h"

#include "platform/ui/Label.h"

#include <algorithm>

namespace platform {

void TableViewSectionViews::registerFactory(const std::string& identifier, Factory factory)
{
    m_pool.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewHeaderFooterView> TableViewSectionViews::dequeue(const std::string& identifier)
{
    return m_pool.dequeue(identifier);
}

std::shared_ptr<TableViewHeaderFooterView> TableViewSectionViews::titled(
    const std::string& title, bool plainStyle)
{
    std::shared_ptr<TableViewHeaderFooterView> view;
    // `plainStyle` matters only when a view is made; a reused one is not shaded again, so one
    // object expects a single style throughout.
    if (!m_titled.empty()) {
        view = std::move(m_titled.back());
        m_titled.pop_back();
        view->prepareForReuse();
    } else {
        view = TableViewHeaderFooterView::create();
        if (plainStyle)
            view->setBackgroundColor(Color::rgb(0.97, 0.97, 0.97));
    }
    view->textLabel()->setText(title);
    return view;
}

std::shared_ptr<View> TableViewSectionViews::shown(Kind kind, int section) const
{
    const auto& map = kind == Kind::Header ? m_headers : m_footers;
    auto it = map.find(section);
    return it == map.end() ? nullptr : it->second;
}

void TableViewSectionViews::layout(View& container, Kind kind, int sections, const Rect& visible,
    const std::function<Rect(int)>& rectFor, const std::function<std::shared_ptr<View>(int)>& make)
{
    auto& map = views(kind);
    for (int s = 0; s < sections; ++s) {
        Rect rect = rectFor(s);
        auto it = map.find(s);
        if (rect.height() <= 0 || !rect.intersects(visible)) {
            if (it != map.end()) {
                // recycle() is given the map's own pointer by reference, so the entry may be
                // erased only afterwards.
                recycle(it->second);
                map.erase(it);
            }
            continue;
        }
        if (it == map.end()) {
            auto view = make(s);
            // Nothing is stored for a section without a view, so `make` is asked again at the next
            // layout.
            if (!view)
                continue;
            it = map.emplace(s, std::move(view)).first;
        }
        it->second->setFrame(rect);
        // Headers and footers float above the rows.
        container.addSubview(it->second);
    }
}

void TableViewSectionViews::recycleAll()
{
    // The map is emptied before the loop runs, so code called while views are removed already sees
    // none as shown.
    for (auto& [s, view] : std::exchange(m_headers, {}))
        recycle(view);
    for (auto& [s, view] : std::exchange(m_footers, {}))
        recycle(view);
}

void TableViewSectionViews::recycle(const std::shared_ptr<View>& view)
{
    view->removeFromSuperview();
    // Views of other types have no pool here; they are only taken off screen.
    auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
    if (!reusable)
        return;
    // The search keeps a view from entering m_titled twice, which would let titled() hand it to
    // two sections at once.
    if (!reusable->reuseIdentifier().empty())
        m_pool.enqueue(reusable->reuseIdentifier(), reusable);
    else if (std::find(m_titled.begin(), m_titled.end(), reusable) == m_titled.end())
        m_titled.push_back(reusable);
}

} // namespace platform
