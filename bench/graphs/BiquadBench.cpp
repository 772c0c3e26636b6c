// Cost of one recompute of the equaliser graphs' curves: every band designed
// and evaluated on the graph's frequency grid, summed and clipped, as the
// parametric EQ graph (8 bands, 201 points) and the Howl Guard graph (12
// filters, 601 points) do whenever a band changes.
//
// With --sections the program instead prints the parametric EQ case's eight
// designed sections, its grid and its summed curve, for
// biquad_vs_sosfreqz.py, which times scipy's sosfreqz on the same sections
// in the same run.

#include "graphs/BiquadMagnitude.h"
#include "graphs/FilterSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct Curve {
    int bands;
    int points;
    int designMode;
    float lowest;  // Hz
    float ratio;   // highest / lowest
    float clipLow; // dB
    float clipHigh;
};

constexpr Curve kPeqCurve{8, 201, 1, 20.0f, 1100.0f, -20.0f, 20.0f};
constexpr Curve kHowlGuardCurve{12, 601, 3, 20.0f, 1000.0f, -20.0f, 0.0f};

std::vector<float> grid(const Curve& curve)
{
    std::vector<float> hz(static_cast<std::size_t>(curve.points));
    for (int j = 0; j < curve.points; ++j) {
        hz[static_cast<std::size_t>(j)] =
            curve.lowest * std::pow(curve.ratio, static_cast<float>(j) / static_cast<float>(curve.points - 1));
    }
    return hz;
}

FilterSet bank(const Curve& curve)
{
    FilterSet set;
    set.designMode = curve.designMode;
    set.bandCount = curve.bands;
    for (int i = 0; i < curve.bands; ++i) {
        FilterBand& b = set.bands[static_cast<std::size_t>(i)];
        b.frequency = 40.0 * std::pow(1.8, i);
        b.gain = (i % 2 == 0 ? -1.0 : 1.0) * (3.0 + i);
        b.q = 0.7 + 0.9 * i;
        b.slope = 6.0 + i;
        b.type = curve.designMode == 3 ? 0 : (i == 0 ? 1 : (i == curve.bands - 1 ? 2 : 0));
    }
    return set;
}

// The graphs' loop as written: FilterSet::magnitudeDb per band and point.
void recompute(benchmark::State& state, const Curve& curve)
{
    FilterSet set = bank(curve);
    const std::vector<float> hz = grid(curve);
    std::vector<float> columns(static_cast<std::size_t>(curve.points * (curve.bands + 1)));
    std::vector<float> sum(hz.size());
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (int i = 0; i < curve.bands; ++i) {
            set.computeCoefficients(i);
            for (std::size_t j = 0; j < hz.size(); ++j) {
                const float m = set.magnitudeDb(hz[j]);
                sum[j] += m;
                columns[j * static_cast<std::size_t>(curve.bands + 1) + static_cast<std::size_t>(i)] =
                    std::clamp(m, curve.clipLow, curve.clipHigh);
            }
        }
        for (std::size_t j = 0; j < hz.size(); ++j) {
            columns[j * static_cast<std::size_t>(curve.bands + 1) + static_cast<std::size_t>(curve.bands)] =
                std::clamp(sum[j], curve.clipLow, curve.clipHigh);
        }
        benchmark::DoNotOptimize(columns.data());
        benchmark::ClobberMemory();
    }
}

// The fast path, as the graphs take it: the sine terms of the grid computed
// once (a graph's grid never changes), then one call per band for the whole
// grid that also adds the band into the sum and clips the band.
void recomputeOnGrid(benchmark::State& state, const Curve& curve)
{
    FilterSet set = bank(curve);
    const std::vector<float> hz = grid(curve);
    std::vector<double> phase(hz.size());
    for (std::size_t j = 0; j < hz.size(); ++j) {
        phase[j] = biquadPhaseTerm(hz[j], FilterSet::kSamplePeriod);
    }
    const auto points = static_cast<std::size_t>(curve.points);
    const DbRange range{curve.clipLow, curve.clipHigh};
    std::vector<float> columns(points * static_cast<std::size_t>(curve.bands + 1));
    for (auto _ : state) {
        float* sum = &columns[points * static_cast<std::size_t>(curve.bands)];
        std::fill(sum, sum + points, 0.0f);
        for (int i = 0; i < curve.bands; ++i) {
            set.computeCoefficients(i);
            float* column = &columns[points * static_cast<std::size_t>(i)];
            biquadMagnitudeDbOnGrid(set.coefficients, phase.data(), curve.points, column, sum, &range);
        }
        for (std::size_t j = 0; j < points; ++j) {
            sum[j] = std::clamp(sum[j], curve.clipLow, curve.clipHigh);
        }
        benchmark::DoNotOptimize(columns.data());
        benchmark::ClobberMemory();
    }
}

void designOnly(benchmark::State& state, const Curve& curve)
{
    FilterSet set = bank(curve);
    for (auto _ : state) {
        for (int i = 0; i < curve.bands; ++i) {
            set.computeCoefficients(i);
            benchmark::DoNotOptimize(set.coefficients);
        }
    }
}

void BM_PeqCurve8Bands201Points(benchmark::State& state) { recompute(state, kPeqCurve); }
void BM_HowlGuardCurve12Filters601Points(benchmark::State& state) { recompute(state, kHowlGuardCurve); }
void BM_PeqCurveOnGrid(benchmark::State& state) { recomputeOnGrid(state, kPeqCurve); }
void BM_HowlGuardCurveOnGrid(benchmark::State& state) { recomputeOnGrid(state, kHowlGuardCurve); }
void BM_PeqDesignOnly8Bands(benchmark::State& state) { designOnly(state, kPeqCurve); }
void BM_HowlGuardDesignOnly12Filters(benchmark::State& state) { designOnly(state, kHowlGuardCurve); }

} // namespace

BENCHMARK(BM_PeqCurve8Bands201Points)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HowlGuardCurve12Filters601Points)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeqCurveOnGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HowlGuardCurveOnGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeqDesignOnly8Bands)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HowlGuardDesignOnly12Filters)->Unit(benchmark::kMicrosecond);

namespace {

// "section b0 b1 b2 a0 a1 a2" per band (a0 = 1, a1 = -negA1, a2 = -negA2),
// then "hz" and "db" lines of the grid and the summed (unclipped) curve.
void printSections()
{
    FilterSet set = bank(kPeqCurve);
    const std::vector<float> hz = grid(kPeqCurve);
    std::vector<double> phase(hz.size());
    for (std::size_t j = 0; j < hz.size(); ++j)
        phase[j] = biquadPhaseTerm(hz[j], FilterSet::kSamplePeriod);
    std::vector<float> sum(hz.size(), 0.0f);
    std::vector<float> column(hz.size());
    for (int i = 0; i < kPeqCurve.bands; ++i) {
        set.computeCoefficients(i);
        const BiquadCoefficients& c = set.coefficients;
        std::printf("section %.9g %.9g %.9g 1 %.9g %.9g\n", c.b0, c.b1, c.b2, -c.negA1, -c.negA2);
        biquadMagnitudeDbOnGrid(c, phase.data(), kPeqCurve.points, column.data(), sum.data());
    }
    for (std::size_t j = 0; j < hz.size(); ++j)
        std::printf("point %.9g %.9g\n", hz[j], sum[j]);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--sections") == 0) {
        printSections();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
