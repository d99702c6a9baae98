/*
 * Lets a drag take over from an RQButton; ScrollView decides for other views.
 */
#include "rider/UI/RQScrollView.h"

#include "rider/UI/RQButton.h"

namespace rider {

bool RQScrollView::touchesShouldCancelInContentView(platform::View& view)
{
    if (dynamic_cast<RQButton*>(&view))
        return true;
    return ScrollView::touchesShouldCancelInContentView(view);
}

} // namespace rider
