#pragma once

// A thin bar (three device pixels high) that shows work of unknown length: a blue fill sweeps
// across it, then a white one over the blue, for as long as it animates. Stopping lets the sweep
// in progress (and the white one after a blue one) run to its end; the bar then stays filled
// with the colour of the last sweep. Main thread only.
//
//   auto progress = rider::RQProgressBarView::create({ 0, 64, 375, 0 });
//   progress->startAnimating();

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

#include <memory>

namespace rider {

class RQProgressBarView : public platform::View {
public:
    // One sweep of one colour across the track.
    static constexpr platform::Duration kSweepDuration = std::chrono::seconds(10);

    // The frame's height is replaced by three device pixels.
    static std::shared_ptr<RQProgressBarView> create(const platform::Rect& frame);
    // Through create(): the track needs the bar to be shared first.
    struct Passkey {
        explicit Passkey() = default;
    };
    RQProgressBarView(Passkey, const platform::Rect& frame);
    ~RQProgressBarView() override;

    // Starts a blue-then-white cycle (without checking whether one is running).
    void startAnimating();
    // The running cycle completes; no new one starts.
    void stopAnimating();
    bool isAnimating() const { return m_isAnimating; }

    const std::shared_ptr<platform::View>& trackView() const { return m_progressViewContainer; }
    const std::shared_ptr<platform::View>& blueProgressView() const { return m_blueProgressView; }
    const std::shared_ptr<platform::View>& whiteProgressView() const { return m_whiteProgressView; }

private:
    void buildTrack();
    void sweep(const std::shared_ptr<platform::View>& fill, std::function<void()> then);
    void runCycle();

    std::shared_ptr<platform::View> m_progressViewContainer;
    std::shared_ptr<platform::View> m_blueProgressView;
    std::shared_ptr<platform::View> m_whiteProgressView;
    bool m_isAnimating { false };
};

} // namespace rider
