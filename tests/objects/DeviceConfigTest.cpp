/*
 * Checks how a comma-separated configuration string becomes paths of processing objects with
 * attributes, a preset name and SV values. Most tests load a text through setConfigString, then
 * compare the whole layout as one string built by shape and look at single objects by name or
 * position. Failures are checked through parseError, which turns the thrown exception into its
 * message. Several tests load one text after another into the same config: a successful parse
 * replaces the model, while a failed one or an empty text keeps it, so the order of these calls
 * matters.
 */
#include "Objects/KX9/DeviceConfig.h"

#include "device/AC2Exception.h"

#include <gtest/gtest.h>

using AC2::ZolValue;
using AC2::ZolType;

namespace {

// Returns a fixed text when nothing is thrown, so a missing error shows up as a plain mismatch.
// The caller keeps the config and can inspect what the failed parse left in it.
std::string parseError(DeviceConfig& config, const std::string& text)
{
    try {
        config.setConfigString(text);
    } catch (const AC2::AC2Exception& e) {
        return e.what();
    }
    return "no error";
}

// Uses a fresh config for each call, so no case sees the model of the one before.
std::string parseError(const std::string& text)
{
    DeviceConfig config;
    return parseError(config, text);
}

// Paths as "[name/classId/pathIndex/slotIndex(r)] ..." per path, "|" between paths.
std::string shape(const DeviceConfig& config)
{
    std::string out;
    for (const AudioPath& path : config.paths) {
        // The first path has already written its bracket, even when it holds no objects, so two
        // empty paths give "[] | []".
        if (!out.empty())
            out += " | ";
        out += "[";
        for (const ProcessingObject& o : path) {
            // A last character other than the opening bracket means an object was already written
            // in this path, so a space is due.
            if (out.back() != '[')
                out += " ";
            // Prints the indexes stored in the object, not its position in the loops. That makes
            // visible where a reference was copied from and where the path counter skipped
            // numbers.
            out += o.instanceName + "/" + std::to_string(o.classId) + "/" + std::to_string(o.pathIndex) + "/" +
                   std::to_string(o.slotIndex) + (o.isReference ? "r" : "");
        }
        out += "]";
    }
    return out;
}

} // namespace

TEST(DeviceConfig, KeywordTables)
{
    EXPECT_EQ(4, DeviceConfig::lookupKeyword(DeviceConfig::levelKeywords, "SV"));
    // Lookup is case-sensitive, and 0 means not found.
    EXPECT_EQ(0, DeviceConfig::lookupKeyword(DeviceConfig::levelKeywords, "sv"));
    EXPECT_EQ(0, DeviceConfig::lookupKeyword(DeviceConfig::levelKeywords, ""));
    EXPECT_EQ(1725, DeviceConfig::lookupKeyword(DeviceConfig::classKeywords, "TessalineSignalGenerator"));
    EXPECT_EQ(1711, DeviceConfig::lookupKeyword(DeviceConfig::classKeywords, "ktzTessalineKX9OutputGains"));
    EXPECT_EQ(8, DeviceConfig::lookupKeyword(DeviceConfig::attributeKeywords, "MaxDelay"));
    EXPECT_EQ("TessalineHWL", DeviceConfig::keywordById(DeviceConfig::classKeywords, 1722).name);
    // An id that is not in the table gives an entry with an empty name and id 0 instead of a
    // failure.
    const KeywordEntry& none = DeviceConfig::keywordById(DeviceConfig::classKeywords, 1703);
    EXPECT_EQ("", none.name);
    EXPECT_EQ(0, none.id);
    int classes = 0;
    // The table ends with an entry whose name is empty. A class added to it changes the count
    // expected below.
    for (const KeywordEntry* e = DeviceConfig::classKeywords; !e->name.empty(); ++e)
        ++classes;
    EXPECT_EQ(18, classes);
}

TEST(DeviceConfig, PathsObjectsAndAttributes)
{
    const std::string text = "AUDIOPATH,CLASS,TessalineGEQ,GEQ,NumChans,2,AUDIOPATH,CLASS,TessalineCrossover,Crossover,"
                              "NumBands,3,MonoSub,1";
    // The same configuration with blanks around tokens and line breaks between and inside them, as
    // in "Num\rChans" and in the split class name.
    const std::string messy = " AUDIOPATH , CLASS,\r\nTessalineGEQ ,GEQ, Num\rChans ,2,\nAUDIOPATH,CLASS ,Tessaline"
                              "Crossover,Crossover ,NumBands, 3 ,MonoSub,1\r\n";
    // Line breaks vanish wherever they stand, which joins the split names again, and the blank at
    // the very start goes too. Blanks next to commas stay in the stored text, yet the tokens must
    // still match their keywords.
    const std::string messyCleaned = "AUDIOPATH , CLASS,TessalineGEQ ,GEQ, NumChans ,2,AUDIOPATH,CLASS ,"
                                     "TessalineCrossover,Crossover ,NumBands, 3 ,MonoSub,1";
    for (const auto& [t, cleaned] : {std::pair(text, text), std::pair(messy, messyCleaned)}) {
        DeviceConfig config;
        config.setConfigString(t);
        EXPECT_EQ(cleaned, config.configString());
        EXPECT_EQ("[GEQ/1700/0/0] | [Crossover/1706/1/0]", shape(config));
        const ProcessingObject* crossover = config.findObject("Crossover");
        ASSERT_NE(nullptr, crossover);
        // The second argument is the fallback for an attribute that is not set. Checking the type
        // as well shows that the stored byte came back, not the fallback.
        EXPECT_EQ(ZolType::UByte, crossover->attribute("NumBands", ZolValue(0)).typeCode());
        EXPECT_EQ("3", crossover->attribute("NumBands", ZolValue(0)).toText());
        EXPECT_EQ("1", crossover->attribute("MonoSub", ZolValue(0)).toText());
        // NumChans was set on GEQ only, so the crossover gives the fallback 9.
        EXPECT_TRUE(crossover->attribute("NumChans", ZolValue(9)) == ZolValue(9));
        EXPECT_EQ("2", config.findObject("GEQ")->attribute("NumChans", ZolValue(0)).toText());

        std::string className, instanceName;
        // Filled beforehand, so the comparison below holds only if the call drops old entries
        // instead of adding to them.
        ProcessingObject::AttributeMap attributes{{"stale", ZolValue(1)}};
        ASSERT_TRUE(config.objectAttributesAt(1, 0, className, instanceName, attributes));
        EXPECT_EQ("TessalineCrossover", className);
        EXPECT_EQ("Crossover", instanceName);
        EXPECT_EQ(crossover->attributes, attributes);
        // There are two paths with one slot each, so path 2, slot 1 and path -1 all lie outside.
        // Such positions return false.
        EXPECT_FALSE(config.objectAt(2, 0, className, instanceName));
        EXPECT_FALSE(config.objectAt(1, 1, className, instanceName));
        EXPECT_FALSE(config.objectAt(-1, 0, className, instanceName));
        EXPECT_FALSE(config.objectAttributesAt(0, 5, className, instanceName, attributes));
    }
}

TEST(DeviceConfig, ReferencesAndEmptySlots)
{
    DeviceConfig config;
    config.setConfigString("AUDIOPATH,CLASS,TessalineGEQ,GEQ,NumChans,2,AUDIOPATH,GEQ,EMPTY,eMpTy");
    // The reference stands in path 1 but shows 0/0, the place of the object it copies. The empty
    // slots have no name and class id 0 but carry their own position, and EMPTY is recognised in
    // any mix of case.
    EXPECT_EQ("[GEQ/1700/0/0] | [GEQ/1700/0/0r /0/1/1 /0/1/2]", shape(config));
    // Taken by position, because findObject would return the original in path 0.
    const ProcessingObject& reference = config.paths[1][0];
    EXPECT_EQ("2", reference.attribute("NumChans", ZolValue(0)).toText());
    // Filled beforehand to prove that the call blanks both names. A reference returns true like a
    // real object, since the position exists.
    std::string className = "x", instanceName = "y";
    EXPECT_TRUE(config.objectAt(1, 0, className, instanceName));
    EXPECT_EQ("", className);
    EXPECT_EQ("", instanceName);
    className = instanceName = "x";
    EXPECT_TRUE(config.objectAt(1, 1, className, instanceName));
    EXPECT_EQ("", className);
    EXPECT_EQ("", instanceName);
    ProcessingObject::AttributeMap attributes;
    // Although its names are blank, a reference still hands over the attributes it copied.
    EXPECT_TRUE(config.objectAttributesAt(1, 0, className, instanceName, attributes));
    EXPECT_EQ(1u, attributes.size());

    // A name in two paths: the earlier path's object is found.
    config.setConfigString("AUDIOPATH,CLASS,TessalineGEQ,X,AUDIOPATH,CLASS,TessalineDelay,X");
    EXPECT_EQ(1700, config.findObject("X")->classId);
    EXPECT_EQ(nullptr, config.findObject("Y"));
}

TEST(DeviceConfig, PresetSvSectionsAndCounters)
{
    DeviceConfig config;
    config.setConfigString("PRESET,My Show,AUDIOPATH");
    EXPECT_EQ("My Show", config.presetName);
    EXPECT_EQ("[]", shape(config));

    // Inside value pairs every token but SV is data; SV advances the path
    // counter, so the next path's objects carry index 3.
    config.setConfigString("AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,GEQ,Gain,3,Mode,CLASS,Gain,4,SV,GEQ,AUDIOPATH,CLASS,"
                           "TessalineDelay,D,SV,D,Mode,AUDIOPATH,CLASS,X");
    // The first path has index 0, the two SV commands raise the counter to 2 and the next
    // AUDIOPATH to 3. D therefore carries 3 although its path is second in the vector, so
    // pathIndex is no position in paths.
    EXPECT_EQ("[GEQ/1700/0/0] | [D/1704/3/0]", shape(config));
    // Gain occurs twice and the later value, 4, wins.
    EXPECT_EQ((ProcessingObject::SvValueMap{{"Gain", "4"}, {"Mode", "CLASS"}}), config.findObject("GEQ")->svValues);
    EXPECT_EQ((ProcessingObject::SvValueMap{{"CLASS", "X"}, {"Mode", "AUDIOPATH"}}), config.findObject("D")->svValues);

    // An attribute value keeps its low 8 bits; signs and junk read as atoi would.
    config.setConfigString("AUDIOPATH,CLASS,TessalineGEQ,G,NumChans,300,NumSlots,-1,NumBands,x,PEQType,+7z,MonoSub,"
                           "99999999999");
    const ProcessingObject* g = config.findObject("G");
    // 300 is 256 + 44, so 44 remains.
    EXPECT_EQ("44", g->attribute("NumChans", ZolValue(0)).toText());
    // -1 has its low 8 bits all set, which reads as 255.
    EXPECT_EQ("255", g->attribute("NumSlots", ZolValue(0)).toText());
    // The result is 0 and not the fallback 9, so text without digits is still stored as a value.
    EXPECT_EQ("0", g->attribute("NumBands", ZolValue(9)).toText());
    EXPECT_EQ("7", g->attribute("PEQType", ZolValue(0)).toText());
    EXPECT_EQ("255", g->attribute("MonoSub", ZolValue(0)).toText()); // 99999999999 = 0x174876E7FF

    // A text of only commas gives no paths; an empty text changes nothing.
    config.setConfigString(",,,");
    EXPECT_TRUE(config.paths.empty());
    config.setConfigString("AUDIOPATH,CLASS,TessalineGEQ,G");
    config.setConfigString("");
    EXPECT_EQ("[G/1700/0/0]", shape(config));
}

TEST(DeviceConfig, ErrorMessages)
{
    // Path numbers in messages count from 1, while pathIndex counts from 0. A name missing after
    // SV is reported as an empty one. In the case ending in "GEQ,H", GEQ is accepted because it
    // belongs to path 1, but H is defined in path 2 itself and cannot be referenced there. In the
    // last case the SV target is still open after AUDIOPATH, so GEQ is read as the name of a
    // value, and the text ends before that value.
    const std::pair<const char*, const char*> cases[] = {
        {"CLASS,TessalineGEQ,GEQ", "Error parsing config : Misplaced AUDIOPATH definition\n"},
        {"GEQ", "Error parsing config : Misplaced AUDIOPATH definition\n"},
        {"AUDIOPATH,CLASS,Foo,X", "Error parsing config : Unrecognised class at audio path 1, near Foo\n"},
        {"AUDIOPATH,AUDIOPATH,CLASS,tessalinegeq,X",
         "Error parsing config : Unrecognised class at audio path 2, near tessalinegeq\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,GEQ,Gain,3,Mode,SV,Other",
         "Error parsing config : SV 'Mode' has missing value.\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,GEQ,Gain", "Error parsing config : unexpected end of config string.\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,Nope",
         "Error parsing config : Unrecognised P.O. instance name 'Nope', after SV command.\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV",
         "Error parsing config : Unrecognised P.O. instance name '', after SV command.\n"},
        {"AUDIOPATH,Nobody", "Error parsing config : Unrecognised start of row, at audio path 1, near Nobody\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ,GEQ,AUDIOPATH,CLASS,TessalineGEQ,H,GEQ,H",
         "Error parsing config : Unrecognised start of row, at audio path 2, near H\n"},
        {"PRESET", "Error parsing config : unexpected end of config string.\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ", "Error parsing config : unexpected end of config string.\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ,G,NumChans", "Error parsing config : unexpected end of config string.\n"},
        {"AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,GEQ,AUDIOPATH,GEQ",
         "Error parsing config : unexpected end of config string.\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(message, parseError(text));
    }
}

TEST(DeviceConfig, SvTargetSurvivesLaterPaths)
{
    // The SV target is kept by position: the paths finished after it may move
    // the vector of paths without losing or misplacing the values.
    DeviceConfig config;
    // Mute is no keyword or object name, but the target chosen by SV,GEQ is still open two paths
    // later, so Mute,1 becomes a value of GEQ. D has index 2 because the SV advanced the counter
    // once.
    config.setConfigString(
        "AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,GEQ,AUDIOPATH,CLASS,TessalineDelay,D,AUDIOPATH,Mute,1");
    EXPECT_EQ("[GEQ/1700/0/0] | [D/1704/2/0] | []", shape(config));
    EXPECT_EQ((ProcessingObject::SvValueMap{{"Mute", "1"}}), config.findObject("GEQ")->svValues);
    // D is the object defined last, yet the values go to the named target.
    EXPECT_TRUE(config.findObject("D")->svValues.empty());

    std::string many = "AUDIOPATH,CLASS,TessalineGEQ,GEQ";
    // Each round selects GEQ, adds a path with a delay and a path without objects, then gives one
    // value. The SV of the next round ends the pairs.
    for (int i = 0; i < 50; ++i)
        many += ",SV,GEQ,AUDIOPATH,CLASS,TessalineDelay,D" + std::to_string(i) + ",AUDIOPATH,V" + std::to_string(i) +
                "," + std::to_string(i);
    config.setConfigString(many);
    // One path at the start and two from each of the 50 rounds.
    EXPECT_EQ(101u, config.paths.size());
    const auto& sv = config.findObject("GEQ")->svValues;
    EXPECT_EQ(50u, sv.size());
    EXPECT_EQ("49", sv.at("V49"));
}

TEST(DeviceConfig, AFailedParseLeavesThePreviousModel)
{
    DeviceConfig config;
    const std::string good = "PRESET,Show,AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,GEQ,Gain,3";
    config.setConfigString(good);
    // Taken once before the loop: no failing text may change the model, so each one is compared
    // with this same state.
    const std::string before = shape(config);
    // The texts fail at different depths: in the second path after a complete first one, inside a
    // value pair, and at the start of a row. Two also name another preset, which must not remain.
    for (const char* bad : {"PRESET,Other,AUDIOPATH,CLASS,TessalineGEQ,X,AUDIOPATH,CLASS,Foo,Y",
                            "AUDIOPATH,CLASS,TessalineGEQ,GEQ,SV,GEQ,Gain", "PRESET,New,AUDIOPATH,Zzz"}) {
        SCOPED_TRACE(bad);
        // Without an error here the text would have replaced the model, and the checks below would
        // no longer be about a failed parse.
        EXPECT_NE("no error", parseError(config, bad));
        EXPECT_EQ(before, shape(config));
        EXPECT_EQ("Show", config.presetName);
        // The stored text must stay in step with the model, because parse() reads it again.
        EXPECT_EQ(good, config.configString());
        EXPECT_EQ((ProcessingObject::SvValueMap{{"Gain", "3"}}), config.findObject("GEQ")->svValues);
    }
}
