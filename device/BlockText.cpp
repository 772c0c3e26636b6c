/*
 * Turns byte blocks into decimal text and back. The typed parser reads an item as an optional
 * "(Type)", a number and an optional "[count]", forms its bytes in a scratch stream and repeats
 * them into the result. The big-block parser knows only numbers and counts, one byte each. Neither
 * parser reports an error: at the first item it cannot read or fit it stops, and the block keeps
 * the items before it.
 */
#include "device/BlockText.h"

#include "device/ZolMemoryStream.h"
#include "device/ZolStringIStream.h"

#include <cstdint>
#include <cstring>
#include <istream>

namespace AC2 {

namespace {

enum class Kind { Byte, UByte, Word, UWord, Long, ULong, Long64, ULong64, Float32, Float64 };

struct KindName {
    const char* name;
    Kind kind;
    // Bytes one value takes in wire form; the size check in parseBlockText relies on it matching
    // what extractAndWrite writes.
    std::size_t width;
};

// Index 1 must stay UByte: selectKind and parseBlockText both take it as the default.
const KindName kKinds[] = {
    {"Byte", Kind::Byte, 1},       {"UByte", Kind::UByte, 1},     {"Word", Kind::Word, 2},
    {"UWord", Kind::UWord, 2},     {"Long", Kind::Long, 4},       {"ULong", Kind::ULong, 4},
    {"Long64", Kind::Long64, 8},   {"ULong64", Kind::ULong64, 8}, {"Float32", Kind::Float32, 4},
    {"Float64", Kind::Float64, 8},
};

// The longest type name the given name begins with; UByte when none.
const KindName& selectKind(const std::string& name)
{
    const KindName* best = &kKinds[1];
    std::size_t bestLength = 0;
    for (const KindName& k : kKinds) {
        const std::size_t n = std::strlen(k.name);
        // "Long64" matches Long (4 characters) and then Long64 (6), so the longer name wins
        // whatever the table's order.
        if (n > bestLength && name.compare(0, n, k.name) == 0) {
            best = &k;
            bestLength = n;
        }
    }
    return *best;
}

// Extracts one number of the kind and writes its wire form once.
bool extractAndWrite(std::istream& in, Kind kind, ZolStream& out)
{
    switch (kind) {
    case Kind::Float32: {
        float v;
        if (!(in >> v))
            return false;
        out.writeFloat32(v);
        return true;
    }
    case Kind::Float64: {
        double v;
        if (!(in >> v))
            return false;
        out.writeFloat64(v);
        return true;
    }
    case Kind::Long64: {
        long long v;
        if (!(in >> v))
            return false;
        out.writeLong64(v);
        return true;
    }
    case Kind::ULong64: {
        unsigned long long v;
        if (!(in >> v))
            return false;
        out.writeULong64(v);
        return true;
    }
    // Read as unsigned, because values above 2147483647 would fail the int extraction below.
    case Kind::ULong: {
        unsigned int v;
        if (!(in >> v))
            return false;
        out.writeULong(v);
        return true;
    }
    default:
        break;
    }
    int v;
    if (!(in >> v))
        return false;
    // The narrow kinds keep only the low bits: 300 as a Byte becomes 44, and -1 becomes 255.
    const auto bits = static_cast<std::uint32_t>(v);
    switch (kind) {
    case Kind::Byte:
    case Kind::UByte:
        out.writeUByte(static_cast<unsigned char>(bits));
        break;
    case Kind::Word:
    case Kind::UWord:
        out.writeUWord(static_cast<std::uint16_t>(bits));
        break;
    default:
        out.writeULong(bits);
        break;
    }
    return true;
}

} // namespace

std::string blockToText(const ZolBlock& block)
{
    std::string text;
    // At most three digits and a space for each byte.
    text.reserve(block.size() * 4);
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        const unsigned v = block[i];
        if (v >= 100)
            text.push_back(static_cast<char>('0' + v / 100));
        if (v >= 10)
            text.push_back(static_cast<char>('0' + v / 10 % 10));
        text.push_back(static_cast<char>('0' + v % 10));
    }
    return text;
}

void parseBlockText(const std::string& text, ZolBlock& block)
{
    block.clear();
    ZolStringIStream in(text);
    ZolMemoryStream bytes(100);
    for (;;) {
        in >> std::ws;
        if (!in.good())
            break;
        // Reset for every item, so a type name covers only the number right after it.
        const KindName* kind = &kKinds[1];
        if (in.peek() == '(') {
            in.get();
            std::string name;
            std::getline(in, name, ')');
            kind = &selectKind(name);
        }
        // Extract into a scratch stream first: the repeat count decides
        // whether the value is written at all.
        ZolMemoryStream once(8);
        if (!extractAndWrite(in, kind->kind, once))
            break;
        in >> std::ws;
        std::uint64_t count = 1;
        if (in.peek() == '[') {
            in.get();
            unsigned int n = 0;
            if (!(in >> n)) {
                // Without a number the count is 0; the cleared state lets "[]" go on to its
                // bracket, and the value is then written no times.
                in.clear();
                n = 0;
            }
            in >> std::ws;
            if (in.peek() != ']')
                break;
            in.get();
            count = n;
        }
        // Checked before writing, in 64 bits so the product cannot overflow; an item that does not
        // fit is dropped whole. "(Word)1[3]" needs 6 bytes.
        if (bytes.size() + count * kind->width > ZolBlock::kMaxSize)
            break;
        for (std::uint64_t i = 0; i < count; ++i)
            bytes.writeRaw(once.data(), once.size());
    }
    block.assign(bytes.data(), bytes.data() + bytes.size());
}

void parseBigBlockText(const std::string& text, ZolBigBlock& block)
{
    block.clear();
    ZolStringIStream in(text);
    for (;;) {
        int v;
        if (!(in >> v))
            break;
        std::size_t count = 1;
        // No space is skipped here, so the bracket must follow the number directly: "7[3]" appends
        // three bytes of 7.
        if (in.peek() == '[') {
            in.get();
            unsigned int k;
            if (!(in >> k) || in.peek() != ']')
                break;
            in.get();
            count = k;
        }
        // The subtraction cannot wrap, since this same check keeps the block within the limit.
        if (count > kMaxBigBlockTextBytes - block.size())
            break;
        block.append(count, static_cast<unsigned char>(v));
    }
}

} // namespace AC2
