/*
 * Turns a comma-separated configuration text into audio paths of processing objects and answers
 * lookups on the result. setConfigString strips line breaks and calls parse, which runs a Parser
 * over the stored text. The Parser walks the tokens once: run picks a handler by level keyword or,
 * for other tokens, by whether an SV target is set, and objects gather in an open path until
 * finishPath moves it to the result. Only finished paths can be referenced or receive SV values.
 * The old result is replaced after a full run, so a throw midway leaves it intact.
 */
#include "Objects/KX9/DeviceConfig.h"

#include "device/AC2Exception.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

// The empty name must stay last, since the lookups take no length and stop only there. The ids
// must match the Level enum that run switches on.
const KeywordEntry DeviceConfig::levelKeywords[] = {
    {"PRESET", 1}, {"AUDIOPATH", 2}, {"CLASS", 3}, {"SV", 4}, {"", 0},
};

const KeywordEntry DeviceConfig::classKeywords[] = {
    {"TessalineGEQ", 1700},
    {"TessalineCompressor", 1701},
    {"TessalineLimiter", 1702},
    {"TessalineDelay", 1704},
    {"TessalinePEQ", 1705},
    {"TessalineCrossover", 1706},
    {"TessalineMixer", 1707},
    {"TessalineRTA", 1708},
    {"ktzTessalineKX9OutputGains", 1711},
    {"TessalineKX9AutoEQPEQ", 1712},
    {"TessalineAutoEQ", 1713},
    {"TessalineLevelAssist", 1714},
    {"ktzTessalineKX9InputMeters", 1720},
    {"ktzTessalineKX9OutputMeters", 1721},
    {"TessalineHWL", 1722},
    {"TessalineSubHarmonicSynth", 1723},
    {"TessalineWire", 1724},
    {"TessalineSignalGenerator", 1725},
    {"", 0},
};

// readClass only tests these ids for non-zero; it stores each attribute under its name.
const KeywordEntry DeviceConfig::attributeKeywords[] = {
    {"NumChans", 1}, {"NumSlots", 2},   {"NumBands", 3},   {"PEQType", 4},
    {"MonoSub", 5},  {"NumInputs", 6}, {"NumOutputs", 7}, {"MaxDelay", 8},
    {"", 0},
};

namespace {

enum Level { kPreset = 1, kAudioPath = 2, kClass = 3, kSv = 4 };

const std::string kErrorPrefix = "Error parsing config : ";

// Compares characters directly, so the locale plays no part and bytes above 127 are never blank.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isEmptyKeyword(std::string_view token)
{
    static constexpr char kEmpty[] = "empty";
    // The length test also keeps the index below within the token. Only A to Z are folded, so
    // "EMPTY" and "Empty" both match.
    if (token.size() != 5)
        return false;
    for (std::size_t i = 0; i < 5; ++i) {
        char c = token[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kEmpty[i])
            return false;
    }
    return true;
}

// The low 8 bits of a leading decimal integer (sign allowed, 0 without digits).
unsigned char lowByteOfInteger(std::string_view s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::uint32_t v = 0; // wraps; only the low bits matter
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + static_cast<std::uint32_t>(s[i] - '0');
    // Unsigned negation wraps, so "-1" gives 255, just as "300" gives 44 and "12dB" gives 12.
    if (negative)
        v = 0u - v;
    return static_cast<unsigned char>(v & 0xFF);
}

[[noreturn]] void fail(const std::string& detail) { throw AC2::AC2Exception(kErrorPrefix + detail); }

// One run over a configuration text. The result is built here and handed to
// the DeviceConfig only when the whole text has been read.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) { moveToToken(); }

    void run();

    std::vector<AudioPath> paths;
    std::string presetName;

private:
    struct Position {
        std::size_t path;
        std::size_t slot;
    };

    void moveToToken();
    void advance();
    void finishPath();
    std::optional<Position> find(std::string_view name) const;
    void readClass();
    void readSvPairs();
    void readRowEntry(std::string_view token);

    std::string_view text_;
    std::size_t next_ = 0;   // where the search for the following token starts
    bool pastEnd_ = false;   // the position has passed the last token
    std::string_view current_;

    // Starts at -1 so that the first AUDIOPATH gets index 0. SV sections count too, so after one
    // of them an object's pathIndex can exceed its path's position in paths.
    std::int32_t pathCounter_ = -1;
    std::int32_t slotCounter_ = 0;
    bool pathOpen_ = false;
    AudioPath openPath_;
    // Runs parallel to openPath_, one name per slot; finishPath takes the index here as the slot,
    // so whoever adds an object must add a name as well.
    std::vector<std::string_view> openNames_;
    // Instance name -> first object of that name in a finished path. The
    // views point into the configuration text, which outlives the parse.
    std::unordered_map<std::string_view, Position> finishedNames_;
    // Indexes, not a pointer: finishing a later path may move the paths.
    std::optional<Position> svTarget_;
};

void Parser::moveToToken()
{
    // Runs of commas are skipped, so "A,,B" yields two tokens. A piece holding only blanks is not
    // skipped and becomes an empty token.
    while (next_ < text_.size() && text_[next_] == ',')
        ++next_;
    if (next_ >= text_.size()) {
        pastEnd_ = true;
        current_ = std::string_view();
        return;
    }
    std::size_t end = text_.find(',', next_);
    if (end == std::string_view::npos)
        end = text_.size();
    current_ = trim(text_.substr(next_, end - next_));
    next_ = end;
}

void Parser::advance()
{
    // The first step past the last token is allowed and leaves an empty current_; a second one
    // throws. A section may thus end with the text, while a lone "PRESET" fails on its second
    // advance.
    if (pastEnd_)
        fail("unexpected end of config string.\n");
    moveToToken();
}

void Parser::finishPath()
{
    const std::size_t position = paths.size();
    // emplace keeps an existing entry, so the earliest object of a name wins over later duplicates
    // and references. The position is read before the push, when the size equals the index the
    // path is about to get.
    for (std::size_t slot = 0; slot < openNames_.size(); ++slot)
        finishedNames_.emplace(openNames_[slot], Position{position, slot});
    paths.push_back(std::move(openPath_));
    openPath_.clear();
    openNames_.clear();
}

std::optional<Parser::Position> Parser::find(std::string_view name) const
{
    const auto it = finishedNames_.find(name);
    if (it == finishedNames_.end())
        return std::nullopt;
    return it->second;
}

void Parser::run()
{
    while (!pastEnd_) {
        const std::string_view token = current_;
        switch (DeviceConfig::lookupKeyword(DeviceConfig::levelKeywords, token)) {
        case kPreset:
            advance();
            presetName.assign(current_);
            advance();
            break;
        case kAudioPath:
            ++pathCounter_;
            slotCounter_ = 0;
            if (pathOpen_)
                finishPath();
            pathOpen_ = true;
            advance();
            break;
        case kClass:
            readClass();
            break;
        case kSv:
            ++pathCounter_;
            slotCounter_ = 0;
            if (pathOpen_) {
                // The open path has to be finished before the lookup below, or SV could not name
                // an object of the path just read.
                finishPath();
                pathOpen_ = false;
            }
            advance();
            svTarget_ = find(current_);
            if (!svTarget_)
                fail("Unrecognised P.O. instance name '" + std::string(current_) + "', after SV command.\n");
            advance();
            break;
        default:
            if (svTarget_)
                readSvPairs();
            else
                readRowEntry(token);
            break;
        }
    }
    // No keyword closes the last path when the text ends inside it.
    if (pathOpen_)
        finishPath();
}

void Parser::readClass()
{
    if (!pathOpen_)
        fail("Misplaced AUDIOPATH definition\n");
    advance();
    const int classId = DeviceConfig::lookupKeyword(DeviceConfig::classKeywords, current_);
    if (classId == 0)
        fail("Unrecognised class at audio path " + std::to_string(pathCounter_ + 1) + ", near " + std::string(current_) + "\n");
    ProcessingObject object;
    object.pathIndex = pathCounter_;
    object.slotIndex = slotCounter_;
    advance();
    const std::string_view name = current_;
    object.instanceName.assign(name);
    object.classId = static_cast<std::uint16_t>(classId);
    advance();
    // Name and value pairs are taken until a token is no attribute keyword. At the end of the text
    // current_ is empty, which matches no entry and ends the loop. A repeated attribute keeps its
    // last value.
    while (DeviceConfig::lookupKeyword(DeviceConfig::attributeKeywords, current_) != 0) {
        const std::string_view attribute = current_;
        advance();
        object.attributes[std::string(attribute)] = AC2::ZolValue(lowByteOfInteger(current_));
        advance();
    }
    openPath_.push_back(std::move(object));
    openNames_.push_back(name);
    ++slotCounter_;
}

void Parser::readSvPairs()
{
    // The reference stays valid through the loop because nothing here adds to paths.
    ProcessingObject& target = paths[svTarget_->path][svTarget_->slot];
    do {
        const std::string_view name = current_;
        advance();
        // Catches a name directly followed by the next SV section. A name at the very end of the
        // text fails in the advance after the assignment instead.
        if (current_ == "SV")
            fail("SV '" + std::string(name) + "' has missing value.\n");
        target.svValues[std::string(name)].assign(current_);
        // Once the pairs have begun, only "SV" or the end of the text stops them; another level
        // keyword in a name's place is read as a name. A repeated name overwrites its earlier
        // value.
        advance();
    } while (!pastEnd_ && current_ != "SV");
}

void Parser::readRowEntry(std::string_view token)
{
    if (!pathOpen_)
        fail("Misplaced AUDIOPATH definition\n");
    // Finished names are tried before the EMPTY keyword, so an object named "empty" is referenced.
    // A name from the path still open is not found and ends in the error below.
    if (const auto found = find(token)) {
        // The copy keeps the pathIndex and slotIndex of the original, and SV values set on the
        // original later do not reach it.
        ProcessingObject reference = paths[found->path][found->slot];
        reference.isReference = true;
        openPath_.push_back(std::move(reference));
    } else if (isEmptyKeyword(token)) {
        ProcessingObject empty;
        empty.pathIndex = pathCounter_;
        empty.slotIndex = slotCounter_;
        openPath_.push_back(std::move(empty));
        // The slot has no name, but an entry must still be pushed to keep openNames_ in step with
        // openPath_.
        token = std::string_view();
    } else {
        fail("Unrecognised start of row, at audio path " + std::to_string(pathCounter_ + 1) + ", near " + std::string(token) + "\n");
    }
    openNames_.push_back(token);
    ++slotCounter_;
    advance();
}

} // namespace

DeviceConfig::DeviceConfig() = default;

DeviceConfig::~DeviceConfig() = default;

void DeviceConfig::setConfigString(const std::string& text)
{
    if (text.empty())
        return;
    std::string cleaned;
    cleaned.reserve(text.size());
    // Breaks are dropped, not turned into separators, so "Band" and "1" on two lines join to
    // "Band1". A text of nothing but breaks passes the test above and parses to no paths and an
    // empty preset name.
    for (const char c : text) {
        if (c != '\r' && c != '\n')
            cleaned.push_back(c);
    }
    cleaned.assign(trim(cleaned));
    // The text is stored first because the parser's views point into configText_. On a throw, the
    // second swap puts back the old text, which cleaned holds meanwhile.
    std::swap(configText_, cleaned);
    try {
        parse();
    } catch (...) {
        std::swap(configText_, cleaned);
        throw;
    }
}

void DeviceConfig::parse()
{
    Parser parser(configText_);
    parser.run();
    // Reached only when run did not throw. Replacing paths invalidates pointers that findObject
    // returned earlier.
    paths = std::move(parser.paths);
    presetName = std::move(parser.presetName);
}

const ProcessingObject* DeviceConfig::findObject(std::string_view instanceName) const
{
    // An original precedes its references, so it is the one returned. An empty name finds the
    // first EMPTY slot.
    for (const AudioPath& path : paths) {
        for (const ProcessingObject& object : path) {
            if (object.instanceName == instanceName)
                return &object;
        }
    }
    return nullptr;
}

const ProcessingObject* DeviceConfig::objectAtPosition(int pathPosition, int slotPosition) const
{
    // The positions are indexes into paths, not pathIndex values. Signs are checked before the
    // casts, which would turn -1 into a huge index.
    if (pathPosition < 0 || slotPosition < 0 || static_cast<std::size_t>(pathPosition) >= paths.size())
        return nullptr;
    const AudioPath& path = paths[static_cast<std::size_t>(pathPosition)];
    if (static_cast<std::size_t>(slotPosition) >= path.size())
        return nullptr;
    return &path[static_cast<std::size_t>(slotPosition)];
}

bool DeviceConfig::objectAt(int pathPosition, int slotPosition, std::string& className, std::string& instanceName) const
{
    const ProcessingObject* object = objectAtPosition(pathPosition, slotPosition);
    if (object == nullptr)
        return false;
    // True with empty texts means the slot exists, whereas false leaves both texts as they were.
    if (object->classId == 0 || object->isReference) {
        className.clear();
        instanceName.clear();
        return true;
    }
    instanceName = object->instanceName;
    className = keywordById(classKeywords, object->classId).name;
    return true;
}

bool DeviceConfig::objectAttributesAt(int pathPosition, int slotPosition, std::string& className,
                                      std::string& instanceName, ProcessingObject::AttributeMap& attributes) const
{
    if (!objectAt(pathPosition, slotPosition, className, instanceName))
        return false;
    // Cannot be null here, since objectAt has just accepted the same position. A reference gets
    // empty texts but still delivers its copied attributes.
    attributes = objectAtPosition(pathPosition, slotPosition)->attributes;
    return true;
}

int DeviceConfig::lookupKeyword(const KeywordEntry* table, std::string_view token)
{
    // The terminator is never compared, so an empty token gives 0.
    for (; !table->name.empty(); ++table) {
        if (table->name == token)
            return table->id;
    }
    return 0;
}

const KeywordEntry& DeviceConfig::keywordById(const KeywordEntry* table, int id)
{
    for (; !table->name.empty(); ++table) {
        if (table->id == id)
            return *table;
    }
    // The loop stopped on the terminator, so an unknown id yields an empty name and the returned
    // reference is always valid.
    return *table;
}
