// The simulated unit's table and value forms, without sockets.

#include "tests/sim/CommandLine.h"
#include "tests/sim/SimError.h"
#include "tests/sim/SimUnit.h"
#include "tests/sim/StateVariable.h"
#include "tests/sim/SvTable.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using kx9sim::CommandLine;
using kx9sim::SimError;
using kx9sim::StateVariable;
using kx9sim::SvTable;

namespace {

// Parses the text as if it were a data file. The source name given here is the one the expected
// error messages of the broken lines begin with.
SvTable tableOf(const std::string& text)
{
    SvTable table;
    std::istringstream in(text);
    table.read(in, "test.svtable");
    return table;
}

struct Forms {
    std::string text;
    std::string units;
    std::string percent;
    std::string raw;
};

// The order has to match the members of Forms, since the braces fill them by position; the
// expected values in the case table rely on the same order.
Forms formsOf(const StateVariable& sv)
{
    return {sv.textForm(), sv.unitsForm(), sv.percentForm(), sv.rawForm()};
}

} // namespace

// Each row has one kind or format, with expected strings that can be worked out by hand: 3 of 0 to
// 12 is 25 percent, index 2 of five entries is 50, and 0.25 in -1 to 1 is 1.25 * 100 / 2 = 62.5. A
// string has no number, so its units and percent are "0".
TEST(SimStateVariable, FourFormsAgreeForEveryKind)
{
    const SvTable table = tableOf(R"(
"\\Preset\Compressor\SV\Threshold" min=-60 max=0 step=0.5 format="%.1f dB" value=-20
\\Preset\Compressor\SV\Softlane type=int min=0 max=12 format="%.0f dB" value=3
\\Preset\Crossover\SV\Band_1_HPType type=enum entries="Off|BW 12|BW 24|LR 24|LR 48" value="BW 24"
\\Node\Wizard\SV\WizardState type=string value="Inactive now"
"\\Preset\Back Line Delay\SV\Amount" min=0 max=100 format=delay value=10
\\Preset\X\SV\Plain min=-1 max=1 value=0.25
)");
    struct Case {
        const char* path;
        Forms expected;
    };
    // These are ordinary literals, so each backslash is doubled; the table above is a raw string
    // and has them as in a data file.
    const Case cases[] = {
        {"\\\\Preset\\Compressor\\SV\\Threshold", {"-20.0 dB", "-20", "66.666667", "-20"}},
        {"\\\\Preset\\Compressor\\SV\\Softlane", {"3 dB", "3", "25", "3"}},
        {"\\\\Preset\\Crossover\\SV\\Band_1_HPType", {"BW 24", "2", "50", "2"}},
        {"\\\\Node\\Wizard\\SV\\WizardState", {"Inactive now", "0", "0", "Inactive now"}},
        {"\\\\Preset\\Back Line Delay\\SV\\Amount", {"10.00ms/11.25ft/3.43m", "10", "10", "10"}},
        {"\\\\Preset\\X\\SV\\Plain", {"0.25", "0.25", "62.5", "0.25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const StateVariable* sv = table.find(c.path);
        // A missing path must end the test here, because the next line dereferences the pointer.
        ASSERT_NE(nullptr, sv);
        const Forms forms = formsOf(*sv);
        EXPECT_EQ(c.expected.text, forms.text);
        EXPECT_EQ(c.expected.units, forms.units);
        EXPECT_EQ(c.expected.percent, forms.percent);
        EXPECT_EQ(c.expected.raw, forms.raw);
    }
}

// The checks on one variable build on each other: every expected value follows from the one set
// before it, so the order of the lines matters.
TEST(SimStateVariable, SettersClampRoundAndIgnoreUnreadableText)
{
    SvTable table = tableOf(R"(
\\P\O\SV\F min=-60 max=0 step=0.5 format="%.1f dB" value=-20
\\P\O\SV\I type=int min=0 max=12 step=2 value=3
\\P\O\SV\E type=enum entries="Off|On|Auto" value=Off
\\P\O\SV\S type=string value=a
"\\P\Back Line Delay\SV\Amount" min=0 max=100 format=delay value=0
)");
    // The references point into the table, so the setters change the stored variables. Each path
    // must appear in the text above, as the result of find is dereferenced unchecked.
    StateVariable& f = *table.find("\\\\P\\O\\SV\\F");
    StateVariable& i = *table.find("\\\\P\\O\\SV\\I");
    StateVariable& e = *table.find("\\\\P\\O\\SV\\E");
    StateVariable& s = *table.find("\\\\P\\O\\SV\\S");
    StateVariable& delay = *table.find("\\\\P\\Back Line Delay\\SV\\Amount");

    // The blank before the number and the unit behind it are both accepted.
    EXPECT_TRUE(f.setText(" -12.5 dB"));
    EXPECT_EQ("-12.5", f.unitsForm());
    EXPECT_FALSE(f.setText("loud"));  // no number: unchanged
    EXPECT_EQ("-12.5", f.unitsForm());
    EXPECT_TRUE(f.setUnits(7));       // above the range
    EXPECT_EQ("0", f.unitsForm());
    // -60 + 25 * 60 / 100 is -45. Two steps of 0.5 down then give -46, and a thousand more would
    // pass the minimum, so the value stops at -60.
    EXPECT_TRUE(f.setPercent(25));
    EXPECT_EQ("-45.0 dB", f.textForm());
    EXPECT_FALSE(f.setPercent(25));   // same value: no change reported
    EXPECT_TRUE(f.bump(-2));
    EXPECT_EQ("-46", f.unitsForm());
    EXPECT_TRUE(f.bump(-1000));
    EXPECT_EQ("-60", f.unitsForm());

    // Rounded to 5 first; one bump of step 2 then gives 7.
    EXPECT_TRUE(i.setUnits(4.6));
    EXPECT_EQ("5", i.rawForm());
    EXPECT_TRUE(i.bump(1));
    EXPECT_EQ("7", i.rawForm());

    EXPECT_TRUE(e.setText("Auto"));
    EXPECT_EQ("2", e.rawForm());
    EXPECT_TRUE(e.setText("1"));      // an index is taken too
    EXPECT_EQ("On", e.textForm());
    // Neither an entry name nor a number, so "On" has to survive.
    EXPECT_FALSE(e.setText("Loud"));
    EXPECT_EQ("On", e.textForm());
    EXPECT_TRUE(e.bump(5));           // whole entries, clamped to the last
    EXPECT_EQ("Auto", e.textForm());
    // Percent 0 is index 0, the first entry.
    EXPECT_TRUE(e.setPercent(0));
    EXPECT_EQ("Off", e.textForm());

    EXPECT_TRUE(s.setText("two words"));
    EXPECT_EQ("two words", s.rawForm());
    // A string has no units to set, so no change is reported.
    EXPECT_FALSE(s.setUnits(3));

    // 3 ft is 0.9144 m, which sound covers in 2.67 ms; the text then shows all three units again.
    EXPECT_TRUE(delay.setText("3ft"));
    EXPECT_EQ("2.67ms/3.00ft/0.91m", delay.textForm());
    // An m that starts neither "ms" nor "mi" means metres: 3.43 / 0.343 = 10 ms. The misspelt unit
    // further down begins with "mi" and leaves 12.5 as it is.
    EXPECT_TRUE(delay.setText("3.43 meters"));
    EXPECT_EQ("10.00ms/11.25ft/3.43m", delay.textForm());
    EXPECT_TRUE(delay.setText("12.5miliseconds"));
    EXPECT_EQ("12.5", delay.unitsForm());
}

// Covers the trimming of zeros and of a bare point, rounding at the sixth decimal, and a large
// number that must not switch to an exponent. Both tiny numbers round to zero, and the negative
// one must lose its sign.
TEST(SimStateVariable, NumberTextIsTheProtocolFloatingForm)
{
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"}, {2.0, "2"}, {-0.25, "-0.25"}, {1234567.891, "1234567.891"},
        {0.0000004, "0"}, {-0.0000004, "0"}, {66.6666666666, "66.666667"}, {-60, "-60"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, StateVariable::numberText(c.first)) << c.first;
    }
}

// "%+08.3e x" runs through flags, width and precision, and "%.0f %%" shows that a literal percent
// sign is not counted. The refused formats have no conversion, two of them, one for another
// argument type, or a percent sign with nothing after it.
TEST(SimStateVariable, FormatNeedsExactlyOneFloatingConversion)
{
    const std::pair<const char*, bool> cases[] = {
        {"%.1f dB", true}, {"%g", true}, {"%+08.3e x", true}, {"%.0f %%", true},
        {"dB", false}, {"%d", false}, {"%s", false}, {"%f %f", false}, {"%.1f %n", false}, {"%", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, StateVariable::validFormat(c.first)) << c.first;
    }
}

// For refused texts only the result is compared, since splitPath leaves both output strings alone
// in that case.
TEST(SimSvTable, SplitPathSeparatesPathAndSuffix)
{
    struct Case {
        const char* text;
        bool ok;
        const char* path;
        const char* suffix;
    };
    const Case cases[] = {
        {"\\\\Preset\\Compressor\\SV\\Threshold", true, "\\\\Preset\\Compressor\\SV\\Threshold", ""},
        {"\\\\Preset\\Compressor\\SV\\Threshold\\*", true, "\\\\Preset\\Compressor\\SV\\Threshold", "*"},
        {"\\\\Preset\\Low Outputs Limiter\\SV\\Threshold\\Enabled", true,
         "\\\\Preset\\Low Outputs Limiter\\SV\\Threshold", "Enabled"},
        {"\\\\Node\\AT\\Class_Name", true, "\\\\Node\\AT\\Class_Name", ""},
        {"\\\\Node\\SV\\Reboot\\$", true, "\\\\Node\\SV\\Reboot", "$"},
        {"\\\\SV\\Gain", false, "", ""},                // "SV" as the virtual device is no keyword
        {"\\Preset\\Compressor\\SV\\Threshold", false, "", ""},
        {"\\\\Preset\\Compressor\\Threshold", false, "", ""},
        {"\\\\Preset\\Compressor\\SV\\", false, "", ""},
        {"\\\\Preset\\\\SV\\Gain", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string path;
        std::string suffix;
        ASSERT_EQ(c.ok, SvTable::splitPath(c.text, path, suffix));
        if (c.ok) {
            EXPECT_EQ(c.path, path);
            EXPECT_EQ(c.suffix, suffix);
        }
    }
}

// The expected strings are the start of the message, so the position and the kind of error are
// fixed while the wording behind them may change. Where the second line is at fault, the first one
// is valid, which shows that lines are counted from 1.
TEST(SimSvTable, BrokenLinesNameFileLineAndFault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\\\\P\\O\\SV\\A min=0\n\\\\P\\O\\Threshold", "test.svtable:2: not a state-variable"},
        {"\\\\P\\O\\SV\\A\n\\\\P\\O\\SV\\A", "test.svtable:2: path listed twice"},
        {"\\\\P\\O\\SV\\A\\* min=0", "test.svtable:1: not a state-variable"},
        {"\\\\P\\O\\SV\\A min", "test.svtable:1: expected key=value"},
        {"\\\\P\\O\\SV\\A colour=red", "test.svtable:1: unknown key 'colour'"},
        {"\\\\P\\O\\SV\\A type=bool", "test.svtable:1: unknown type 'bool'"},
        {"\\\\P\\O\\SV\\A min=low", "test.svtable:1: min is not a number"},
        {"\\\\P\\O\\SV\\A max=5x", "test.svtable:1: max is not a number"},
        {"\\\\P\\O\\SV\\A min=5 max=1", "test.svtable:1: min is above max"},
        {"\\\\P\\O\\SV\\A type=enum", "test.svtable:1: an enumeration needs entries"},
        {"\\\\P\\O\\SV\\A type=enum entries=a|b value=c", "test.svtable:1: value 'c' does not fit"},
        {"\\\\P\\O\\SV\\A value=loud", "test.svtable:1: value 'loud' does not fit"},
        {"\\\\P\\O\\SV\\A format=\"%s\"", "test.svtable:1: format needs exactly one"},
        {"\\\\P\\O\\SV\\A enabled=yes", "test.svtable:1: enabled must be true or false"},
        {"\"\\\\P\\O\\SV\\A min=0", "test.svtable:1: missing closing quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // A text that loads without an exception is a failure in itself. An exception of another
        // type is not caught here, and the test framework reports it as a failure.
        try {
            tableOf(c.first);
            ADD_FAILURE() << "accepted";
        } catch (const SimError& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.second)) << e.what();
        }
    }
}

// Feeds 2000 texts of 0 to 79 characters to the reader. Either a table or a SimError is accepted;
// any other exception fails the test.
TEST(SimSvTable, RandomBytesNeverCrashTheReader)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated. The standard
    // defines the output of mt19937 exactly, and taking the remainder keeps the choice of
    // characters independent of the library's distributions.
    std::mt19937 random(20240611);
    // Made of characters the reader treats specially, such as quotes, backslashes, =, | and line
    // ends, plus digits and the letters of SV and AT.
    const std::string alphabet = "\\\"' =|#%.-+0123456789abcdefSVAT\t\r\n";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) {
            text.push_back(alphabet[random() % alphabet.size()]);
        }
        try {
            const SvTable table = tableOf(text);
            // Whatever was accepted must also format, which runs the stored format string and the
            // percent calculation on odd ranges.
            for (const auto& entry : table.variables()) {
                (void)entry.second.textForm();
                (void)entry.second.percentForm();
            }
        } catch (const SimError&) {
            // A clear error is the expected outcome for most of these.
        }
    }
}

// Loads the data file that a SimUnit uses by default, without starting a unit. Renaming or
// removing one of the listed paths in that file fails here.
TEST(SimSvTable, DefaultTableHoldsWhatTheProgramAsksFor)
{
    SvTable table;
    table.load(kx9test::SimUnit::defaultDataFile());
    const char* const paths[] = {
        "\\\\Node\\AT\\Class_Name",
        "\\\\Node\\AT\\Software_Version",
        "\\\\Node\\SV\\Reboot",
        "\\\\Node\\Wizard\\SV\\LoadedConfigString",
        "\\\\Node\\Wizard\\SV\\WizardState",
        "\\\\Node\\SetupWizardCurrentChoices\\SV\\MainSpeaker",
        "\\\\Storage\\Presets\\SV\\CurrentPreset",
        "\\\\Storage\\Presets\\SV\\Changed",
        "\\\\Storage\\Presets\\SV\\Name_1",
        "\\\\Storage\\Presets\\SV\\Name_100",
        "\\\\Preset\\Compressor\\SV\\Threshold",
        "\\\\Preset\\InputMeters\\SV\\LeftInput",
        "\\\\Preset\\OutputMeters\\SV\\HighRightOutput",
        "\\\\Preset\\OutputGains\\SV\\LowLeftOutputMute",
        "\\\\Preset\\Low Outputs Limiter\\SV\\ThresholdMeter",
        "\\\\Preset\\Crossover\\SV\\Band_3_LPType",
        "\\\\Preset\\StereoGEQ\\SV\\31.5 Hz",
        "\\\\Preset\\RoomEQ\\SV\\Band_8_Type",
        "\\\\Preset\\Hwl\\SV\\Band_12_FilterStatus",
        "\\\\Preset\\Back Line Delay\\SV\\Amount",
        "\\\\Preset\\RTA\\SV\\AllMeters",
    };
    // EXPECT rather than ASSERT, so that one run reports every missing path.
    for (const char* path : paths) {
        EXPECT_NE(nullptr, table.find(path)) << path;
    }
    const StateVariable* config = table.find("\\\\Node\\Wizard\\SV\\LoadedConfigString");
    ASSERT_NE(nullptr, config);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this prefix.
    EXPECT_EQ(0u, config->textForm().rfind("PRESET,Factory Default,AUDIOPATH,", 0));
    EXPECT_NE(std::string::npos, config->textForm().find("TessalineCrossover,Crossover,"));
    EXPECT_EQ("Off", table.find("\\\\Preset\\Crossover\\SV\\Band_3_HPType")->textForm());
    // The raw form of an enumeration is its index counted from 0, so "Off" has to stay the
    // thirteenth entry in the data file.
    EXPECT_EQ("12", table.find("\\\\Preset\\Crossover\\SV\\Band_3_HPType")->rawForm());
}

// Quoting differs from the data file here. For a"b c"d the table reader would join everything into
// one token, ab cd, while split is expected to give three, the second keeping its opening quote.
// An unclosed quote drops the rest instead of throwing, and nothing after a line feed is read.
TEST(SimCommandLine, SplitsLinesLikeTheProtocol)
{
    using Tokens = std::vector<std::string>;
    const std::pair<const char*, Tokens> cases[] = {
        {"set \"\\\\P\\A B\\SV\\X\\f\" \"-12\"\n", {"set", "\\\\P\\A B\\SV\\X\\f", "-12"}},
        {"get\n", {"get"}},
        {"  get\t x\r\n", {"get", "x"}},
        {"a 'say \"hi\"' b", {"a", "say \"hi\"", "b"}},
        {"a\"b c\"d", {"a", "\"b c", "d"}},
        {"x \"\"", {"x", ""}},
        {"x \"open", {"x"}},
        {"x\ny", {"x"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, CommandLine::split(c.first)) << c.first;
    }
    // Text that contains double quotes is wrapped in single ones, matching the split case above
    // where single quotes keep the double ones inside.
    EXPECT_EQ("\"a b\"", CommandLine::quote("a b"));
    EXPECT_EQ("'<C Brand=\"T\"/>'", CommandLine::quote("<C Brand=\"T\"/>"));
}
