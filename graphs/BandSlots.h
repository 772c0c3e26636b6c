#pragma once

// The 31 equal slots of the graphic EQ and analyser graphs across the x
// axis: band i's bar is centred in slot i and is 0.8 of a slot wide.

#include "graphs/KX9Graph.h"

#include "framework/ccTypes.h"

struct BandSlots {
    static constexpr int kBands = 31;

    explicit BandSlots(const KX9Graph& graph)
        : first(graph.xToPixel(graph.xAxis.min)),
          width((graph.xToPixel(graph.xAxis.max) - first) / static_cast<float>(kBands))
    {
    }

    float centre(int band) const { return first + width * (static_cast<float>(band) + 0.5f); }
    float halfBar() const { return 0.4f * width; }

    float first; // pixel of the axis minimum
    float width; // of one slot
};

// The colour at fraction t between two colours, each component truncated.
inline cocos2d::ccColor4B mixColor(const cocos2d::ccColor3B& from, const cocos2d::ccColor3B& to, float t,
                                   GLubyte alpha)
{
    auto mix = [t](GLubyte a, GLubyte b) {
        return static_cast<GLubyte>(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
    };
    return cocos2d::ccc4(mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), alpha);
}
