// The configuration string is parsed every time the unit reports it; a large
// unit configuration must not make that quadratic.

#include "Objects/KX9/DeviceConfig.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One unit's signal chain: inputs, mixer, EQs, feedback suppression,
// compressor, crossover and three output bands, with a few SV sections.
std::string unitConfig(const std::string& suffix)
{
    const std::string s = suffix;
    std::string t;
    t += ",AUDIOPATH,CLASS,ktzTessalineKX9InputMeters,InputMeters" + s + ",NumChans,2";
    t += ",CLASS,TessalineMixer,StereoMixer" + s + ",NumInputs,2,NumOutputs,2";
    t += ",CLASS,TessalineSignalGenerator,SignalGenerator" + s + ",NumChans,1";
    t += ",CLASS,TessalineAutoEQ,AutoEQ" + s + ",CLASS,TessalineKX9AutoEQPEQ,RoomEQ" + s + ",NumBands,8";
    t += ",CLASS,TessalineGEQ,StereoGEQ" + s + ",NumChans,2,NumBands,31";
    t += ",CLASS,TessalineHWL,HowlGuard" + s + ",NumChans,2,NumBands,12";
    t += ",CLASS,TessalineCompressor,Compressor" + s + ",NumChans,2";
    t += ",CLASS,TessalineDelay,InputDelay" + s + ",NumChans,2,MaxDelay,200";
    t += ",CLASS,TessalineRTA,RTA" + s + ",NumBands,31";
    t += ",CLASS,TessalineCrossover,Crossover" + s + ",NumBands,3,MonoSub,1";
    for (const char* band : {"High", "Mid", "Low"}) {
        t += ",AUDIOPATH,Crossover" + s + ",EMPTY";
        t += std::string(",CLASS,TessalinePEQ,") + band + " Outputs PEQ" + s + ",NumChans,2,NumBands,8,PEQType,2";
        t += std::string(",CLASS,TessalineLimiter,") + band + " Outputs Limiter" + s + ",NumChans,2";
        t += std::string(",CLASS,TessalineDelay,") + band + " Outputs Delay" + s + ",NumChans,2,MaxDelay,20";
        t += std::string(",CLASS,TessalineSubHarmonicSynth,") + band + " Synth" + s + ",NumChans,1";
    }
    t += ",AUDIOPATH,CLASS,ktzTessalineKX9OutputGains,OutputGains" + s + ",NumChans,6";
    t += ",CLASS,ktzTessalineKX9OutputMeters,OutputMeters" + s + ",NumChans,6";
    t += ",CLASS,TessalineLevelAssist,LevelAssist" + s + ",CLASS,TessalineWire,Wire" + s;
    return t;
}

// Value sections come last: once one has started, only "SV" ends its pairs.
std::string unitValues(const std::string& suffix)
{
    return ",SV,Crossover" + suffix + ",Band_1_Frequency,120,Band_2_Frequency,2400,Band_1_Type,LR24,SV,StereoGEQ" +
           suffix + ",Mode,Stereo,Bypass,0";
}

std::string configOfSize(std::size_t bytes)
{
    // As many units as fit into the size, at least one.
    std::string paths = "PRESET,Main Hall";
    std::string values;
    for (int unit = 0;; ++unit) {
        const std::string suffix = unit == 0 ? "" : "_" + std::to_string(unit);
        const std::string morePaths = unitConfig(suffix);
        const std::string moreValues = unitValues(suffix);
        if (unit > 0 && paths.size() + values.size() + morePaths.size() + moreValues.size() > bytes)
            break;
        paths += morePaths;
        values += moreValues;
    }
    // The last value section takes further settings up to the size, as a
    // unit with more stored values sends them.
    std::string text = paths + values;
    for (int band = 1; text.size() < bytes; ++band)
        text += ",Band_" + std::to_string(band) + "_Gain,-1.5";
    return text;
}

void ParseConfig(benchmark::State& state)
{
    const std::string text = configOfSize(static_cast<std::size_t>(state.range(0)));
    DeviceConfig config;
    for (auto _ : state) {
        config.setConfigString(text);
        benchmark::DoNotOptimize(config.paths.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseConfig)->Arg(2 * 1024)->Arg(200 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
