#pragma once

// What a screen shows, as the recording backend saw the last frame: the texts
// of the screen's named labels, then every command with its vertices, colours
// and picture coordinates. Screens on the simulated unit are compared
// through it once the unit's answers have arrived and the frames have come
// to rest.

#include "tests/framework/HeadlessStage.h"
#include "tests/screens/ModuleScreenOnSim.h"

#include "screens/ControlLayer.h"

#include "framework/CCLabelProtocol.h"
#include "framework/CCRecordingBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kx9test {

// A picture by its content (size and pixels), so that two frames are told
// apart by what they show whichever texture holds it: a label made anew
// uploads its glyphs again, two pictures of one size differ only here.
inline std::string pictureOf(cocos2d::CCRecordingBackend& backend, unsigned texture)
{
    const cocos2d::CCRecordingBackend::Texture* picture = backend.texture(texture);
    if (picture == nullptr)
        return " picture none";
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char byte : picture->pixels) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    char text[64];
    std::snprintf(text, sizeof text, " picture %dx%d %016llx", picture->width, picture->height,
                  static_cast<unsigned long long>(hash));
    return text;
}

// Pictures told by pictureOf, by texture (a texture's content never changes).
using Pictures = std::map<unsigned, std::string>;

// The last frame as text: the texts of the screen's named labels (so that a
// difference is told by name), then one line per recorded command: what is
// drawn where, in which colours and with which part of which picture, and,
// given `pictures` (which it fills in), which picture it is.
inline std::vector<std::string> recordedFrame(Pictures* pictures = nullptr)
{
    using Command = cocos2d::CCRecordingBackend::Command;
    cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
    std::vector<std::string> lines;
    for (const auto& [id, node] : ControlLayer::controlsByName()) {
        if (auto* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node))
            lines.push_back("label " + id + " \"" + label->getString() + "\"");
    }
    char text[160];
    for (const Command& command : backend->commands()) {
        std::string line = std::to_string(static_cast<int>(command.type));
        if (pictures != nullptr && command.type == Command::Type::Quad) {
            auto picture = pictures->find(command.texture);
            if (picture == pictures->end())
                picture = pictures->emplace(command.texture, pictureOf(*backend, command.texture)).first;
            line += picture->second;
        }
        if (command.type == Command::Type::Scissor) {
            std::snprintf(text, sizeof text, " %d %.3f %.3f %.3f %.3f", command.scissorEnabled ? 1 : 0,
                          command.scissor.origin.x, command.scissor.origin.y, command.scissor.size.width,
                          command.scissor.size.height);
            line += text;
        }
        if (command.type == Command::Type::Primitive) {
            std::snprintf(text, sizeof text, " mode %d colour %.3f %.3f %.3f %.3f", static_cast<int>(command.mode),
                          command.color.r, command.color.g, command.color.b, command.color.a);
            line += text;
        }
        for (unsigned i = 0; i < command.vertexCount; ++i) {
            const cocos2d::ccV2F_C4B_T2F& v = backend->vertex(command.firstVertex + i);
            std::snprintf(text, sizeof text, " (%.3f %.3f #%02x%02x%02x%02x %.4f %.4f)", v.vertices.x, v.vertices.y,
                          v.colors.r, v.colors.g, v.colors.b, v.colors.a, v.texCoords.u, v.texCoords.v);
            line += text;
        }
        lines.push_back(line);
    }
    return lines;
}

// The last frame as recordedFrame tells it, in the numbers it prints at the
// precision it prints them: equal exactly when the texts are (but for a
// rounding tie or the sign of a zero), and cheap enough to take after every
// tick.
inline std::string frameNumbers()
{
    using Command = cocos2d::CCRecordingBackend::Command;
    cocos2d::CCRecordingBackend* backend = HeadlessStage::backend();
    std::string out;
    const auto put = [&out](long long number) { out.append(reinterpret_cast<const char*>(&number), sizeof number); };
    const auto at = [](float value, double scale) -> long long {
        const double scaled = static_cast<double>(value) * scale;
        if (std::fabs(scaled) < 1e15)
            return std::llround(scaled);
        long long bits = 0; // beyond what a long long holds, or no number: the float itself
        std::memcpy(&bits, &value, sizeof value);
        return bits | 1LL << 62;
    };
    for (const auto& [id, node] : ControlLayer::controlsByName()) {
        if (auto* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node)) {
            const std::string text = label->getString();
            put(static_cast<long long>(id.size()));
            out += id;
            put(static_cast<long long>(text.size()));
            out += text;
        }
    }
    for (const Command& command : backend->commands()) {
        put(static_cast<int>(command.type));
        if (command.type == Command::Type::Scissor) {
            put(command.scissorEnabled ? 1 : 0);
            for (float f : {command.scissor.origin.x, command.scissor.origin.y, command.scissor.size.width,
                            command.scissor.size.height})
                put(at(f, 1e3));
        }
        if (command.type == Command::Type::Primitive) {
            put(static_cast<int>(command.mode));
            for (float f : {command.color.r, command.color.g, command.color.b, command.color.a})
                put(at(f, 1e3));
        }
        put(static_cast<long long>(command.vertexCount));
        for (unsigned i = 0; i < command.vertexCount; ++i) {
            const cocos2d::ccV2F_C4B_T2F& v = backend->vertex(command.firstVertex + i);
            put(at(v.vertices.x, 1e3));
            put(at(v.vertices.y, 1e3));
            put(static_cast<long long>(v.colors.r) << 24 | static_cast<long long>(v.colors.g) << 16 |
                static_cast<long long>(v.colors.b) << 8 | static_cast<long long>(v.colors.a));
            put(at(v.texCoords.u, 1e4));
            put(at(v.texCoords.v, 1e4));
        }
    }
    return out;
}

// The first line where a shown frame differs from the expected one, as a failure.
inline void expectSameFrame(const std::vector<std::string>& expected, const std::vector<std::string>& shown,
                            const std::string& what)
{
    if (expected == shown)
        return;
    std::size_t i = 0;
    while (i < expected.size() && i < shown.size() && expected[i] == shown[i])
        ++i;
    const auto line = [](const std::vector<std::string>& frame, std::size_t at) {
        return at < frame.size() ? frame[at].substr(0, 300) : std::string("(none)");
    };
    ADD_FAILURE() << what << ": the frame differs from command " << i << " of " << expected.size() << "/"
                  << shown.size() << "\n  expected: " << line(expected, i) << "\n  shown:    " << line(shown, i);
}

// The module screens on the simulated unit, logged in as the program is (the
// menu bar's mini meters and preset indicator follow the unit on every
// screen), compared by their frames at rest.
class ScreenFramesOnSim : public ModuleScreenOnSim {
protected:
    ScreenFramesOnSim()
    {
        scene->onDeviceConnected();
        EXPECT_TRUE(framesUntil([&] { return scene->menuState() == MainScene::kHomeScreen; }));
    }

    // The unit's values have arrived, those that are polled too and those of
    // controls a value moves to another state variable, and the frames drawn
    // with them have come to rest (an analyser's peak holds for half a
    // second, then falls): the frame then. `eachFrame` runs after every tick.
    std::vector<std::string> arrived(const std::function<void()>& eachFrame = {})
    {
        std::vector<std::string> before;
        for (;;) {
            settle();
            std::vector<std::string> frame = restingFrame(eachFrame);
            if (frame == before)
                return frame;
            before = std::move(frame);
        }
    }
    // A frame that the next 20 frames all repeat (longer than a peak holds).
    std::vector<std::string> restingFrame(const std::function<void()>& eachFrame)
    {
        constexpr int kRestingFrames = 20;
        std::string last;
        int same = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (same < kRestingFrames && std::chrono::steady_clock::now() < deadline) {
            SceneStage::tick();
            if (eachFrame)
                eachFrame();
            std::string frame = frameNumbers();
            same = frame == last ? same + 1 : 0;
            last = std::move(frame);
        }
        return shownFrame();
    }
    // The last frame, with its pictures when they are compared.
    std::vector<std::string> shownFrame() { return recordedFrame(comparePictures ? &pictures_ : nullptr); }

    // Whether the frames tell which picture each quad shows (recordedFrame).
    bool comparePictures = false;

private:
    Pictures pictures_; // of this stage's textures
};

} // namespace kx9test
