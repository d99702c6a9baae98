/*
 * Walks the view tree depth-first, with each recursive call appending to the one vector that
 * labelTexts owns.
 */
#include "support/ViewTexts.h"

#include "platform/ui/Label.h"

namespace tavo::test {

namespace {

void collect(const platform::View& view, std::vector<std::string>& texts)
{
    // The cast gives null for other views; their subviews are still walked, as are a label's own.
    if (const auto* label = dynamic_cast<const platform::Label*>(&view); label && !label->text().empty())
        texts.push_back(label->text());
    for (const auto& subview : view.subviews())
        collect(*subview, texts);
}

} // namespace

std::vector<std::string> labelTexts(const platform::View& view)
{
    std::vector<std::string> texts;
    collect(view, texts);
    return texts;
}

} // namespace tavo::test
