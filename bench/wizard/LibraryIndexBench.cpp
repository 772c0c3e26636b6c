// What the library scan does on the GUI thread between two frames, on a
// library of N speaker tunings and N amplifier-data files on the computer,
// all of them on the unit too (a library in step):
//   pass_listings_only   a pass planned from the listings alone (the anchor)
//   pass_checked         the same with every newest copy on the computer read
//                        and checked, so that a broken one counts as absent
//   rows_labels_only     the rows formed, each speaker tuning read for its label
//   rows_checked         the same after the check of every newest copy
// A scan of a library in step plans one pass and the rows. Run from the
// build folder:
//   bench/wizard/bench_library_index --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "wizard/LibraryFolders.h"
#include "wizard/LibraryIndex.h"

#include "wizard/EquipmentFileBytes.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An equipment file of that name around the payload, plain and whole.
void write(const fs::path& path, const std::string& payload)
{
    std::ofstream(path, std::ios::binary) << kx9test::equipmentFileBytes(path.filename().string(), payload);
}

// N files of each kind under the writable root, listed there and on the unit.
class Library {
public:
    explicit Library(int n) : root_(fs::temp_directory_path() / ("kx9-library-bench-" + std::to_string(::getpid())))
    {
        fs::remove_all(root_);
        fs::create_directories(root_ / "SpeakerTunings");
        fs::create_directories(root_ / "AmpData");
        std::string speakers, amplifiers;
        for (int i = 0; i < n; ++i) {
            const std::string series = "S" + std::to_string(i % 40);
            const std::string tuning = "Veyra_" + series + "_M" + std::to_string(i) + "_1_0_0_0_0.hdf";
            std::string xml = "<Tuning Brand=\"Veyra\" Series=\"" + series + "\">";
            for (int band = 0; band < 120; ++band)
                xml += "<Band Index=\"" + std::to_string(band) + "\" Gain=\"-1.5\" Frequency=\"1000\" Q=\"0.7\"/>";
            xml += "</Tuning>";
            write(root_ / "SpeakerTunings" / tuning, xml);
            speakers += tuning + "\n";
            const std::string amplifier = "Torva_PA_X" + std::to_string(i) + "_1_0_0_0_0.hdf";
            write(root_ / "AmpData" / amplifier, std::string(4000, static_cast<char>('a' + i % 26)));
            amplifiers += amplifier + "\n";
        }
        index_.setRoots(root_.string(), root_.string());
        index_.setListing(LibraryFolders::kSlotLocalSpeakers, speakers);
        index_.setListing(LibraryFolders::kSlotLocalAmplifiers, amplifiers);
        index_.setListing(LibraryFolders::kSlotUnitSpeakers, speakers);
        index_.setListing(LibraryFolders::kSlotUnitAmplifiers, amplifiers);
    }
    ~Library() { fs::remove_all(root_); }
    LibraryIndex& index() { return index_; }

private:
    fs::path root_;
    LibraryIndex index_;
};

// A pass (statuses by the full rule) or the rows (statuses by the push rule,
// then the rows), with or without the check of every copy on the computer.
void plan(benchmark::State& state, bool checked, bool rows)
{
    Library library(static_cast<int>(state.range(0)));
    LibraryIndex& index = library.index();
    for (auto _ : state) {
        index.rebuildFileIndex();
        if (checked)
            index.setAsideBrokenCopies();
        index.markFileStatuses(rows ? LibraryIndex::StatusRule::PushOnly : LibraryIndex::StatusRule::Full);
        if (rows)
            index.formRows();
        benchmark::DoNotOptimize(index.tuningEntries().size());
    }
}

void pass_listings_only(benchmark::State& state) { plan(state, false, false); }
void pass_checked(benchmark::State& state) { plan(state, true, false); }
void rows_labels_only(benchmark::State& state) { plan(state, false, true); }
void rows_checked(benchmark::State& state) { plan(state, true, true); }

BENCHMARK(pass_listings_only)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(pass_checked)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(rows_labels_only)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(rows_checked)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
