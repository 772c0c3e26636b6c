/*
 * Checks how a device path's text is split into node, virtual device, objects, state variable and
 * attribute, how it is printed again, and how paths compare, order and hash. Text goes in through
 * parsed(), partsOf() reads the slots back, and toString() gives the form the expectations
 * compare. Paths put together by builder calls must agree with parsed ones in equality, order and
 * hash, so that both kinds can be keys of one set. The last test goes to the size limits, where
 * parsing yields an empty path but the builders throw.
 */
#include "device/AC2Exception.h"
#include "device/NetPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using Crossroads::NetPath;

namespace {

// An empty string here stands both for an absent slot and for one that is present but empty; tests
// that need the difference compare the paths themselves or their printed form.
struct Parts {
    std::string node, virtualDevice, objects, stateVariable, attribute;
};

Parts partsOf(const NetPath& p)
{
    Parts parts;
    p.getNode(parts.node);
    p.getVirtualDevice(parts.virtualDevice);
    p.getObjects(parts.objects);
    p.getStateVariable(parts.stateVariable);
    p.getAttribute(parts.attribute);
    return parts;
}

// Rejected text raises nothing here: the result is a path without components, which prints as a
// single backslash, so a caller has to look at the result to notice.
NetPath parsed(const std::string& text, bool withNode)
{
    NetPath p;
    p.parse(text, withNode);
    return p;
}

} // namespace

TEST(NetPath, Parse)
{
    // The three printed forms are compared with toString(): its first flag leaves out the SV and
    // AT markers, its second decides whether the node is printed.
    struct Case {
        const char* text;
        bool withNode;
        Parts parts;
        const char* full;     // toText(false, true)
        const char* bare;     // toText(true, true)
        const char* noNode;   // toText(false, false)
    };
    const Case cases[] = {
        {R"(\\10.0.0.5\Preset\Compressor\SV\Threshold)", true, {"10.0.0.5", "Preset", "Compressor", "Threshold", ""},
         R"(\\10.0.0.5\Preset\Compressor\SV\Threshold)", R"(\\10.0.0.5\Preset\Compressor\Threshold)",
         R"(\\Preset\Compressor\SV\Threshold)"},
        {R"(\\10.0.0.5\Preset\Compressor\SV\Threshold)", false, {"", "10.0.0.5", R"(Preset\Compressor)", "Threshold", ""},
         R"(\\10.0.0.5\Preset\Compressor\SV\Threshold)", R"(\\10.0.0.5\Preset\Compressor\Threshold)",
         R"(\\10.0.0.5\Preset\Compressor\SV\Threshold)"},
        {R"(\n\vd\obj)", true, {}, R"(\)", R"(\)", R"(\)"},
        {"", true, {}, R"(\)", R"(\)", R"(\)"},
        {R"(\)", true, {}, R"(\)", R"(\)", R"(\)"},
        {R"(\\n\vd\obj\AT\a\b)", true, {"n", "vd", "obj", "", "a"}, R"(\\n\vd\obj\AT\a)", R"(\\n\vd\obj\a)",
         R"(\\vd\obj\AT\a)"},
        {R"(\\n\vd\obj\SV\x\y)", true, {"n", "vd", "obj", "x", ""}, R"(\\n\vd\obj\SV\x)", R"(\\n\vd\obj\x)",
         R"(\\vd\obj\SV\x)"},
        {R"(\\n\vd\SVX\Gain)", true, {"n", "vd", "", "Gain", ""}, R"(\\n\vd\SV\Gain)", R"(\\n\vd\Gain)", R"(\\vd\SV\Gain)"},
        {R"(\\n\vd\a\b\c)", true, {"n", "vd", R"(a\b\c)", "", ""}, R"(\\n\vd\a\b\c)", R"(\\n\vd\a\b\c)", R"(\\vd\a\b\c)"},
        {R"(\\192.168.1.20)", true, {"192.168.1.20", "", "", "", ""}, R"(\\192.168.1.20)", R"(\\192.168.1.20)", R"(\)"},
        {R"(\\\Node\SV\Reboot)", true, {"", "Node", "", "Reboot", ""}, R"(\\\Node\SV\Reboot)", R"(\\\Node\Reboot)",
         R"(\\Node\SV\Reboot)"},
        {R"(\\n\vd\\x)", true, {"n", "vd", "x", "", ""}, R"(\\n\vd\\x)", R"(\\n\vd\\x)", R"(\\vd\\x)"},
        {R"(\\n\vd\S\V)", true, {"n", "vd", R"(S\V)", "", ""}, R"(\\n\vd\S\V)", R"(\\n\vd\S\V)", R"(\\vd\S\V)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.withNode ? " with node" : " without node"));
        const NetPath p = parsed(c.text, c.withNode);
        const Parts got = partsOf(p);
        EXPECT_EQ(c.parts.node, got.node);
        EXPECT_EQ(c.parts.virtualDevice, got.virtualDevice);
        EXPECT_EQ(c.parts.objects, got.objects);
        EXPECT_EQ(c.parts.stateVariable, got.stateVariable);
        EXPECT_EQ(c.parts.attribute, got.attribute);
        EXPECT_EQ(c.full, p.toString(false, true));
        EXPECT_EQ(c.bare, p.toString(true, true));
        EXPECT_EQ(c.noNode, p.toString(false, false));
    }
}

TEST(NetPath, ParseReplacesEarlierContent)
{
    NetPath p;
    p.parse(R"(\\n\vd\a\b\c\AT\x)", true);
    // The counts fit four leading slots (node, virtual device, first object, state variable) that
    // are held even when absent, plus one entry for each further object or attribute: 4 + b, c and
    // x make 7, and \\m\vd2 alone makes 4.
    ASSERT_EQ(7u, p.components().size());
    p.parse(R"(\\m\vd2)", true);
    EXPECT_EQ(4u, p.components().size());
    EXPECT_EQ(R"(\\m\vd2)", p.toString(false, true));
    EXPECT_TRUE(p == parsed(R"(\\m\vd2)", true));
}

TEST(NetPath, BuilderChains)
{
    const NetPath attribute = NetPath().setNode("10.0.0.5").withVirtualDevice("Node").withAttribute("Class_Name");
    EXPECT_EQ(R"(\\10.0.0.5\Node\AT\Class_Name)", attribute.toString(false, true));
    EXPECT_EQ(R"(\\Node\AT\Class_Name)", attribute.toString(false, false));

    // Objects print before the state variable and attributes after it,
    // whatever the order of the calls.
    NetPath mixed;
    // The set and add calls change the path they are called on and hand that same path on, so the
    // whole chain ends up in mixed.
    mixed.addAttribute("A1").setStateVariable("Gain").addObject("O1").setNode("n").addAttribute("A2").addObject("O2");
    mixed.setVirtualDevice("Preset");
    EXPECT_EQ(R"(\\n\Preset\O1\O2\SV\Gain\AT\A1\AT\A2)", mixed.toString(false, true));
    std::string attributeText;
    // With several attributes present, the getter yields the one added first.
    mixed.getAttribute(attributeText);
    EXPECT_EQ("A1", attributeText);

    // Setting a slot again replaces it.
    NetPath again = NetPath().setNode("a").withVirtualDevice("Preset").withObject("X");
    again.setNode("b");
    EXPECT_EQ(R"(\\b\Preset\X)", again.toString(false, true));
    // Clearing makes the node absent rather than empty, which is why the result equals a path
    // parsed without a node.
    again.clearNode();
    EXPECT_EQ(R"(\\Preset\X)", again.toString(false, true));
    EXPECT_TRUE(again == parsed(R"(\\Preset\X)", false));
}

TEST(NetPath, BuiltAndParsedPathsAreEqualAndHashAlike)
{
    const NetPath built =
        NetPath().setNode("192.168.1.20").withVirtualDevice("Preset").withObject("Compressor").withStateVariable("Threshold");
    const NetPath parsedPath = parsed(R"(\\192.168.1.20\Preset\Compressor\SV\Threshold)", true);
    EXPECT_TRUE(built == parsedPath);
    EXPECT_FALSE(built < parsedPath);
    EXPECT_FALSE(parsedPath < built);
    EXPECT_EQ(built.hash(), parsedPath.hash());

    const NetPath otherNode = parsed(R"(\\192.168.1.21\Preset\Compressor\SV\Threshold)", true);
    EXPECT_FALSE(built == otherNode);
    EXPECT_NE(built.hash(), otherNode.hash());

    // An empty node is a node; an absent one is not.
    EXPECT_FALSE(parsed(R"(\\\Node)", true) == parsed(R"(\\Node)", false));
    EXPECT_FALSE(NetPath(0) == NetPath(1));
    EXPECT_TRUE(NetPath(0) < NetPath(1));
}

TEST(NetPath, HashValues)
{
    // h = h ^ ((h << 5) + (h >> 2) + chunk) over big-endian chunks of 4, 2, 1
    // characters, the characters widened as signed bytes.
    EXPECT_EQ(0u, NetPath().hash());
    EXPECT_EQ(0x61u, NetPath().setNode("a").hash());
    EXPECT_EQ(0x6162u, NetPath().setNode("ab").hash());
    EXPECT_EQ(0x61626364u, NetPath().setNode("abcd").hash());
    const std::uint32_t h1 = 0x61626364u;
    EXPECT_EQ(h1 ^ ((h1 << 5) + (h1 >> 2) + 0x65u), NetPath().setNode("abcde").hash());
    // Component boundaries do not enter the hash: abcd followed by e hashes like abcde, so unequal
    // paths may share a hash and equality must still be checked.
    EXPECT_EQ(h1 ^ ((h1 << 5) + (h1 >> 2) + 0x65u), NetPath().setNode("abcd").withVirtualDevice("e").hash());
    EXPECT_EQ(0xFFFFFFE9u, NetPath().setNode("\xE9").hash());
    // The widened characters are combined with OR: 0x6100 | 0xFFFFFFE9 is 0xFFFFFFE9, so the sign
    // bits of the second character hide the first. Adding them would give 0x60E9.
    EXPECT_EQ(0xFFFFFFE9u, NetPath().setNode("a\xE9").hash());
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the \xE9 escape.
    EXPECT_EQ(0xFFE96162u, NetPath().setNode("\xFF\xE9" "ab").hash());
}

TEST(NetPath, Ordering)
{
    const NetPath nine = parsed(R"(\\9.9.9.9)", true);
    const NetPath ten = parsed(R"(\\10.0.0.1)", true);
    EXPECT_TRUE(nine < ten);
    EXPECT_FALSE(ten < nine);

    // The number of components decides before their content: this path fills just the four leading
    // slots, while a second object or an attribute makes a fifth, so z sorts before a.
    const NetPath fixed = parsed(R"(\\z\z\z\SV\z)", true);
    const NetPath longer = parsed(R"(\\a\a\a\b)", true);
    const NetPath withAttribute = parsed(R"(\\a\a\AT\a)", true);
    EXPECT_TRUE(fixed < longer);
    EXPECT_TRUE(fixed < withAttribute);

    // A strict weak order consistent with equality over a mixed set.
    std::vector<NetPath> paths;
    for (const char* t : {R"(\\1\P\C\SV\G)", R"(\\1\P\C\SV\H)", R"(\\2\P\C\SV\G)", R"(\\1\P\C\AT\G)", R"(\\1\P)",
                          R"(\\1)", R"(\\12)", R"(\\1\P\C\D\SV\G)", R"(\\1\P\C\SV\G)", R"(\\1\Q\C\SV\G)", "",
                          R"(\\1\P\C\SV\g)", R"(\\1\P\C\SV\)", R"(\\1\P\C\SV\G)"})
        paths.push_back(parsed(t, true));
    for (const NetPath& a : paths) {
        EXPECT_FALSE(a < a);
        for (const NetPath& b : paths) {
            // Equivalence as std::set sees it; were it to differ from ==, a set would drop
            // distinct paths or keep equal ones twice.
            const bool equivalent = !(a < b) && !(b < a);
            EXPECT_EQ(a == b, equivalent) << a.toString(false, true) << " " << b.toString(false, true);
            if (a == b) {
                EXPECT_EQ(a.hash(), b.hash());
            }
            for (const NetPath& c : paths) {
                if (a < b && b < c) {
                    EXPECT_TRUE(a < c);
                }
            }
        }
    }
    const std::set<NetPath> unique(paths.begin(), paths.end());
    // Of the 14 texts, \\1\P\C\SV\G occurs three times, which leaves 12. G and g stay apart, and
    // the empty path counts as one.
    EXPECT_EQ(12u, unique.size());
}

TEST(NetPath, ComponentsThatDoNotFitAreRejected)
{
    const std::string longName(256, 'x');
    const std::string fits(255, 'x');

    // Parse: a path without components rather than one that wraps onto another.
    EXPECT_EQ(R"(\)", parsed(R"(\\n\)" + longName + R"(\SV\x)", true).toString(false, true));
    // 255 characters is the longest component accepted; one more, as above, empties the whole path
    // instead of cutting the name short.
    EXPECT_EQ(R"(\\n\)" + fits, parsed(R"(\\n\)" + fits, true).toString(false, true));
    const std::string farText = R"(\\n\)" + std::string(70000, 'p');
    EXPECT_EQ(R"(\)", parsed(farText, true).toString(false, true));
    // Ignored text after the state variable may be as long as it likes.
    const NetPath tail = parsed(R"(\\n\vd\SV\x\)" + std::string(70000, 'p'), true);
    EXPECT_EQ(R"(\\n\vd\SV\x)", tail.toString(false, true));

    // Builders throw and leave the path as it was.
    NetPath p = NetPath().setNode("n");
    EXPECT_THROW(p.withVirtualDevice(longName), AC2::AC2Exception);
    EXPECT_EQ(R"(\\n)", p.toString(false, true));
    p.withVirtualDevice(fits);
    // Replacing a slot does not give back the room of its old text, so repeated setting uses up
    // the path's storage: 1 + 257 * 255 = 65536 characters, after which one more call has to
    // throw.
    NetPath grown = NetPath().setNode("n");
    for (int i = 0; i < 257; ++i)
        grown.setVirtualDevice(fits); // each call appends 255 characters; the last ends at 65535
    EXPECT_THROW(grown.setVirtualDevice(fits), AC2::AC2Exception);
    // The failed call leaves the last value that fitted in place.
    EXPECT_EQ(R"(\\n\)" + fits, grown.toString(false, true));
}
