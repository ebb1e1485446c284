/*
 * Measures how long building the high score table and appending one line take as the score file
 * grows. Both benchmarks get their files from one shared GeneratedScoreFiles, which writes a size
 * when it is first asked for and hands out the same path afterwards. Appended lines stay in those
 * files, so a table built after the append benchmark in the same run would read more lines than
 * its argument says.
 */
#include "base/high_scores.h"
#include "game/list_box.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// Score files of the sizes measured, written once per run and removed at its
// end. Names and scores repeat the way many games by few players make them.
class GeneratedScoreFiles {
public:
    GeneratedScoreFiles() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/flurrybash-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so the name is copied only afterwards.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        directory_ = pattern;
    }
    ~GeneratedScoreFiles() {
        std::error_code ignored;
        // The overload with an error code does not throw on a failed removal, which a destructor
        // must not let out.
        std::filesystem::remove_all(directory_, ignored);
    }

    const std::string& withLines(int64_t lines) {
        // References into a std::map stay valid when entries are added, so a benchmark may hold on
        // to the path.
        auto [entry, isNew] = paths_.try_emplace(lines, directory_ + "/save-" + std::to_string(lines) + ".txt");
        if (isNew) write(entry->second, lines);
        return entry->second;
    }

private:
    static void write(const std::string& path, int64_t lines) {
        static const char* names[] = {"Bob", "Playe", "Ann", "Kim", "Zed", "Oskar", "Li", "Maxim"};
        // Seeded with the line count, so a given size gets the same contents in each run.
        std::mt19937 random(static_cast<uint32_t>(lines));
        std::uniform_int_distribution<int> name(0, 7);
        std::uniform_int_distribution<int> score(0, 30000);
        std::ofstream out(path, std::ios::binary);
        for (int64_t i = 0; i < lines; ++i) out << names[name(random)] << "   " << score(random) * 10 << "\r\n";
        if (!out) throw std::runtime_error("cannot write " + path);
    }

    std::string directory_;
    std::map<int64_t, std::string> paths_;
};

GeneratedScoreFiles& scoreFiles() {
    static GeneratedScoreFiles files;
    return files;
}

void BuildTable(benchmark::State& state) {
    const std::string& path = scoreFiles().withLines(state.range(0));
    Trekordmatrix rekords;
    ListBoxLines memo;
    for (auto _ : state) {
        buildTable(path, rekords, memo);
        benchmark::DoNotOptimize(memo.count());
        // The table and lines are emptied off the clock, so each round starts from the same state
        // and clearing them is not measured.
        state.PauseTiming();
        rekords = {};
        memo = ListBoxLines();
        state.ResumeTiming();
    }
    // Makes the report show lines per second, comparable between sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BuildTable)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A save reads only the end of the file, so its time should not grow with it.
void AppendScoreLine(benchmark::State& state) {
    const std::string& path = scoreFiles().withLines(state.range(0));
    for (auto _ : state) appendScoreLine(path, "Bench", 4200);
}
BENCHMARK(AppendScoreLine)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
