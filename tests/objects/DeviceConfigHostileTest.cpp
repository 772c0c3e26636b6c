// Deterministic random configuration strings: every outcome is either a
// consistent model or an "Error parsing config" that leaves the previous
// model as it was.

#include "Objects/KX9/DeviceConfig.h"

#include "device/AC2Exception.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Holds copies, not references, so a later parse of the same config cannot change what was
// recorded. Comparing one taken before a parse with one taken after shows whether the parse
// altered the model.
struct Snapshot {
    std::string text, preset;
    std::vector<std::vector<std::string>> names;
    std::vector<std::vector<ProcessingObject::SvValueMap>> svValues;

    // One inner list is added for each path, even for a path without objects. So a model with an
    // empty path differs from a model with no path at all.
    explicit Snapshot(const DeviceConfig& c) : text(c.configString()), preset(c.presetName)
    {
        for (const AudioPath& path : c.paths) {
            names.emplace_back();
            svValues.emplace_back();
            for (const ProcessingObject& o : path) {
                // An object becomes one string such as "GEQ/1700/0/0", so a single vector
                // comparison covers name, class id and both indexes.
                names.back().push_back(o.instanceName + "/" + std::to_string(o.classId) + "/" +
                                       std::to_string(o.pathIndex) + "/" + std::to_string(o.slotIndex));
                svValues.back().push_back(o.svValues);
            }
        }
    }
    bool operator==(const Snapshot& o) const
    {
        return text == o.text && preset == o.preset && names == o.names && svValues == o.svValues;
    }
};

// The ASSERT macros return from this function only, which must therefore be void. The caller has
// to ask HasFatalFailure to learn that a check failed.
void checkConsistent(const DeviceConfig& config)
{
    for (std::size_t p = 0; p < config.paths.size(); ++p) {
        for (std::size_t s = 0; s < config.paths[p].size(); ++s) {
            const ProcessingObject& o = config.paths[p][s];
            std::string className, instanceName;
            ASSERT_TRUE(config.objectAt(static_cast<int>(p), static_cast<int>(s), className, instanceName));
            // The class name comes back blank in two cases: an empty slot, whose class id is 0,
            // and a reference, which does have a class id.
            ASSERT_EQ(className.empty(), o.classId == 0 || o.isReference);
            for (const auto& [name, value] : o.attributes)
                ASSERT_EQ(AC2::ZolType::UByte, value.typeCode()) << name;
            if (o.isReference) {
                // A reference copies the first object of its name, from an earlier path.
                const ProcessingObject* first = config.findObject(o.instanceName);
                // The indexes are those of the object copied, not the position p, s where the
                // reference stands.
                ASSERT_NE(nullptr, first);
                ASSERT_EQ(first->classId, o.classId);
                ASSERT_EQ(first->pathIndex, o.pathIndex);
                ASSERT_EQ(first->slotIndex, o.slotIndex);
                ASSERT_EQ(first->attributes, o.attributes);
            }
        }
    }
}

// A mostly well-formed configuration, so that deep paths are reached.
std::string structured(std::mt19937& rng)
{
    // The last entry is no known class, so picking it makes the parse fail.
    static const char* const classes[] = {"TessalineGEQ", "TessalineCrossover", "TessalinePEQ", "Bogus"};
    static const char* const attributes[] = {"NumChans", "NumBands", "MonoSub", "PEQType"};
    std::vector<std::string> names;
    // Each later piece brings its own leading comma, so without the preset the text starts with an
    // empty token.
    std::string text = rng() % 2 ? "PRESET,Show" : "";
    const int paths = 1 + static_cast<int>(rng() % 6);
    for (int p = 0; p < paths; ++p) {
        text += ",AUDIOPATH";
        const int rows = static_cast<int>(rng() % 5);
        for (int r = 0; r < rows; ++r) {
            // Kinds 0 to 2 define an object, 3 leaves an empty slot, 4 and 5 repeat a name. With
            // no name to repeat yet, an object is defined whatever the kind.
            const unsigned kind = rng() % 6;
            if (kind < 3 || names.empty()) {
                // With twelve possible names, the same one is often defined twice.
                const std::string name = "O" + std::to_string(rng() % 12);
                text += std::string(",CLASS,") + classes[rng() % 4 == 0 ? 3 : rng() % 3] + "," + name;
                // Adds none to two attributes with values from -100 to 499, so some do not fit the
                // single byte in which they are kept.
                for (unsigned a = rng() % 3; a > 0; --a)
                    text += std::string(",") + attributes[rng() % 4] + "," + std::to_string(static_cast<int>(rng() % 600) - 100);
                names.push_back(name);
            } else if (kind == 3) {
                text += ",EMPTY";
            } else {
                // The name may come from the path being built. That is an error, as a reference
                // needs an object of an earlier path.
                text += "," + names[rng() % names.size()];
            }
        }
        if (!names.empty() && rng() % 3 == 0) {
            text += ",SV," + names[rng() % names.size()];
            for (unsigned v = 1 + rng() % 3; v > 0; --v)
                text += ",Value" + std::to_string(rng() % 4) + "," + std::to_string(rng() % 100);
            // Ends the value pairs. Without a further SV, the next AUDIOPATH would be read as the
            // name of a value.
            text += ",SV," + names[rng() % names.size()];
        }
    }
    return text;
}

} // namespace

TEST(DeviceConfigHostile, RandomTokenStreams)
{
    // Entries listed twice are drawn twice as often. The comma entry yields extra empty tokens.
    const std::vector<std::string> vocabulary = {
        "PRESET", "AUDIOPATH", "AUDIOPATH", "CLASS", "CLASS", "SV", "TessalineGEQ", "TessalineCrossover",
        "TessalineDelay", "ktzTessalineKX9OutputGains", "Foo", "NumChans", "NumBands", "MonoSub", "PEQType", "GEQ",
        "GEQ", "Crossover", "D", "", " ", "EMPTY", "empty", "0", "3", "300", "-1", "99999999999", "x", "\r\n", " SV ",
        "\xE9", ",",
    };
    // A fixed seed makes the engine give the same numbers on each run.
    std::mt19937 rng(11);
    // Shared by all rounds, so a failing text usually meets a model left by an earlier success,
    // not an empty one.
    DeviceConfig config;
    int successes = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        if (i % 2 == 0) {
            text = structured(rng);
        } else {
            const std::size_t tokens = rng() % 40;
            for (std::size_t t = 0; t < tokens; ++t) {
                if (t > 0)
                    text += ",";
                text += vocabulary[rng() % vocabulary.size()];
            }
        }
        const Snapshot before(config);
        try {
            config.setConfigString(text);
            ++successes;
        } catch (const AC2::AC2Exception& e) {
            // rfind with position 0 can match only at the start, so this checks the prefix. An
            // exception of another type is not caught here and fails the test.
            ASSERT_EQ(0, std::string(e.what()).rfind("Error parsing config : ", 0)) << e.what();
            ASSERT_TRUE(before == Snapshot(config)) << text;
            continue;
        }
        checkConsistent(config);
        // A failed ASSERT in the helper does not stop this loop. This check does, and adds the
        // text that caused it.
        if (HasFatalFailure())
            FAIL() << text;
        // Parsing the stored text again gives the same model.
        const Snapshot after(config);
        config.parse();
        ASSERT_TRUE(after == Snapshot(config)) << text;
    }
    EXPECT_GT(successes, 2000); // the generator reaches the successful paths too
}
