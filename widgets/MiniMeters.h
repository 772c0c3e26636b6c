#pragma once

// The menu bar's strip of small level meters, shown on every screen while a
// unit is connected: the two input levels, the six output levels, two input
// clip lights and six limiter lights (sixteen meters), plus the six output
// mutes, which grey out the bar of a muted output.
//
// The meters are polled: every 0.125 s each meter asks for a fresh reading
// with "asyncget" (a handle never has two of them waiting, so the two lights
// of one limiter, bound separately to the same state variable, ask once). The
// mutes are subscribed. All sixteen are drawn as solid rectangles in every
// frame, in the coordinates of the image the strip is added to; on the mobile
// layout every coordinate is scaled by 0.625.
//
// Before the first answers the strip shows nothing lit: levels of -100 (an
// empty bar, a black clip light, an invisible limiter light) and no mutes.
//
// Threads: main thread only; the readings arrive inside ControllerManager::poll.

#include "widgets/AC2GuiSVUnits.h"

#include "framework/CCNode.h"

#include <array>
#include <memory>
#include <vector>

class MiniMeters : public cocos2d::CCNode {
public:
    static constexpr int kMeters = 16;
    static constexpr int kMutes = 6;

    // Unbound, polling already scheduled (it asks nothing while unbound).
    static MiniMeters* create();
    // Releases the bound values it still holds.
    ~MiniMeters() override;

    // Binds the sixteen meters (polled, control type 3) and the six mutes
    // (subscribed, control type 0) on the current unit, in the strip's order.
    void bindMeters();
    // Releases them all; the readings stay as they were.
    void unbindMeters();

    // One "asyncget" per bound meter, in list order.
    void update(float dt) override;
    void draw() override;
    // It draws with the framework's primitives only.
    bool drawsThroughBackendOnly() const override { return true; }

    // Meter i's latest reading and the mute flags of meters 2 to 7.
    const std::array<float, kMeters>& levels() const { return levels_; }
    const std::array<int, kMutes>& mutes() const { return mutes_; }
    const std::vector<std::unique_ptr<AC2GuiSVUnits<float>>>& meterValues() const { return meterValues_; }
    const std::vector<std::unique_ptr<AC2GuiSVUnits<int>>>& muteValues() const { return muteValues_; }

private:
    bool init() override;

    std::vector<std::unique_ptr<AC2GuiSVUnits<float>>> meterValues_;
    std::array<float, kMeters> levels_{};
    std::vector<std::unique_ptr<AC2GuiSVUnits<int>>> muteValues_;
    std::array<int, kMutes> mutes_{};
};
