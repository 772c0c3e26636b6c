// Hot paths of the device link: reply paths are parsed and hashed for every
// line, values move through streams for every preset and attribute copy.

#include "device/NetPath.h"
#include "device/ZolMemoryStream.h"
#include "device/ZolValue.h"
#include "device/ZolValueEntryBase.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace AC2;

namespace {

// The parse benchmark picks entries with a mask of 3, so the count has to stay at four, or the
// mask must change with it. Raw strings keep the backslashes literal.
const char* const kReplyPaths[] = {
    R"(\\Preset\Compressor\SV\Threshold)",
    R"(\\Preset\High Outputs PEQ\SV\Band_3_Gain)",
    R"(\\Node\Wizard\SV\LoadedConfigString)",
    R"(\\Storage\Presets\SV\Name_100)",
};

void NetPathParseAndHash(benchmark::State& state)
{
    Crossroads::NetPath path;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask cycles through 0, 1, 2, 3 and back to 0 without a division. One path object is
        // reused, so its construction is not timed.
        path.parse(kReplyPaths[i++ & 3], false);
        benchmark::DoNotOptimize(path.hash());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(NetPathParseAndHash);

void NetPathBuildAndText(benchmark::State& state)
{
    // Declared outside the loop and only cleared inside it, so the text can keep its buffer
    // between iterations. The path itself is built anew each time and is part of the measurement.
    std::string text;
    for (auto _ : state) {
        const Crossroads::NetPath path =
            Crossroads::NetPath().setNode("192.168.1.20").withVirtualDevice("Preset").withObject("Compressor").withStateVariable("Threshold");
        text.clear();
        path.toText(text, false, true);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(NetPathBuildAndText);

// One record of every scalar kind, as preset files and attribute maps hold them.
void writeRecord(ZolStream& s, int i)
{
    // The casts narrow on purpose: record 999 stores 231 in its first byte.
    s.writeUByte(static_cast<unsigned char>(i));
    s.writeUWord(static_cast<std::uint16_t>(i));
    s.writeLong(i);
    s.writeULong64(static_cast<std::uint64_t>(i) * 977);
    s.writeFloat32(static_cast<float>(i) * 0.5f);
    s.writeFloat64(static_cast<double>(i) * 0.25);
}
// Must follow the fields of writeRecord. It gives 27 bytes a record, or 27,000 bytes per iteration
// for the reported throughput.
constexpr std::size_t kRecordBytes = 1 + 2 + 4 + 8 + 4 + 8;
constexpr int kRecords = 1000;

void MemoryStreamTypedWrite(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh stream for each iteration, so its construction and any growth are timed along
        // with the writes.
        ZolMemoryStream s(100);
        for (int i = 0; i < kRecords; ++i)
            writeRecord(s, i);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords * kRecordBytes);
}
BENCHMARK(MemoryStreamTypedWrite);

void MemoryStreamTypedRead(benchmark::State& state)
{
    ZolMemoryStream s(100);
    for (int i = 0; i < kRecords; ++i)
        writeRecord(s, i);
    for (auto _ : state) {
        // The records are encoded once, before timing starts; each iteration then reads from its
        // own copy, and making that copy counts towards the time.
        ZolMemoryStream in(s.size());
        in.writeRaw(s.data(), s.size());
        double sum = 0;
        for (int i = 0; i < kRecords; ++i) {
            // The reads repeat the field order of writeRecord exactly. Summing them gives each
            // result a use, so the compiler cannot drop the reads.
            sum += in.readUByte();
            sum += in.readUWord();
            sum += in.readLong();
            sum += static_cast<double>(in.readULong64());
            sum += in.readFloat32();
            sum += in.readFloat64();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords * kRecordBytes);
}
BENCHMARK(MemoryStreamTypedRead);

void MemoryStreamValueRoundTrip(benchmark::State& state)
{
    // Integers, doubles and strings alternate, 300 values in all, so reading them back into one
    // variable changes its type at each step.
    std::vector<ZolValue> values;
    for (int i = 0; i < 100; ++i) {
        values.emplace_back(i);
        values.emplace_back(i * 0.5);
        values.emplace_back(std::string("Band_") + std::to_string(i));
    }
    for (auto _ : state) {
        ZolMemoryStream s(100);
        for (const ZolValue& v : values)
            s << v;
        ZolValue back;
        for (std::size_t i = 0; i < values.size(); ++i)
            s >> back;
        benchmark::DoNotOptimize(back.typeCode());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(MemoryStreamValueRoundTrip);

void ScalarValueCopy(benchmark::State& state)
{
    const ZolValue source(42.5);
    // Starts as an integer, so only the first assignment changes the type; later ones put a double
    // over a double. Each iteration times one copy construction and one copy assignment.
    ZolValue target(7);
    for (auto _ : state) {
        ZolValue copy(source);
        target = copy;
        benchmark::DoNotOptimize(target.asDouble());
    }
}
BENCHMARK(ScalarValueCopy);

void RawValueFromText(benchmark::State& state)
{
    // The value is created once with its type fixed, so the loop times the text conversion and the
    // read back, not construction.
    ZolValue value(ZolType::Float64);
    const std::string text = "-12.5";
    for (auto _ : state) {
        value.entry().fromText(text);
        benchmark::DoNotOptimize(value.asDouble());
    }
}
BENCHMARK(RawValueFromText);

} // namespace

BENCHMARK_MAIN();
