#pragma once

// The coach mark that points the rider at the destination field: a cut-out over the field with a
// picture, a header and a body text. The request screens offer it in three contexts (0 the
// tutorial while dispatching, 1 the shared-ride tutorial on entering confirmation, 2 the
// highlighted destination while dispatching) and it counts per context, in the rider's own
// settings, how often the rider dismissed it, so that it shows only until it has been seen.
// Where it is placed and when it is offered belongs to the screens. Main thread only.
//
//   if (rider::RQDestinationTutorialView::shouldShowInContext(0)) {
//       auto tutorial = rider::RQDestinationTutorialView::create(0);
//       overlay->showTutorialView(tutorial, [tutorial] { tutorial->animate(); });
//   }

#include "rider/UI/RQCoachMarkCutoutView.h"

#include <memory>
#include <string>

namespace rider {

class RQDestinationTutorialView final : public RQCoachMarkCutoutView {
public:
    static constexpr const char* kSeenKey = "seen-destination-tutorial";
    static constexpr const char* kSeenHashKey = "seen-destination-tutorial-hash";

    // Style 0 has the destination picture and texts; other styles keep the coach mark's
    // defaults for the caller to fill.
    static std::shared_ptr<RQDestinationTutorialView> create(unsigned style);
    RQDestinationTutorialView(Passkey, unsigned style);
    ~RQDestinationTutorialView() override;

    // Whose counter this tutorial keeps.
    unsigned context() const { return m_context; }
    void setContext(unsigned context) { m_context = context; }

    static bool shouldShowInContext(unsigned context);
    static std::string viewedCounterKeyForContext(unsigned context);

    // Counts the dismissal, then dismisses as the coach mark does.
    void dismiss() override;

private:
    void incrementViewedCounter();

    unsigned m_context { 0 };
};

} // namespace rider
