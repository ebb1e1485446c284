/*
 * Feeds arbitrary bytes as a score file to two table builds, buildTable and the slow
 * literalBuildTable, and aborts the process when they leave different results. The input goes to
 * one scratch file, is built by both, gains a saved line and is built again on the same two
 * states, so the second comparison also covers rows and list lines left over from the first. A
 * raised Failure is part of the compared result; other exceptions escape and end the run.
 */
#include "base/failure.h"
#include "game/list_box.h"
#include "base/high_scores.h"
#include "tests/base/literal_table_build.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using BuildFunction = std::function<void(const std::string&, Trekordmatrix&, ListBoxLines&)>;

// One scratch file for the whole run, in memory where the machine has it.
const std::string& scratchFile() {
    static const std::string path = [] {
        std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        pattern += "/flurrybash-fuzz-XXXXXX";
        // mkdtemp writes the chosen name over the six X, so it needs a writable string.
        if (!::mkdtemp(pattern.data())) std::abort();
        // Static because a lambda passed to atexit cannot capture. It is built before the handler
        // is registered, so the handler runs before the string is destroyed.
        static const std::string directory = pattern;
        std::atexit([] { std::filesystem::remove_all(directory); });
        return directory + "/save.txt";
    }();
    return path;
}

void writeScratch(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(scratchFile().c_str(), "wb");
    // fclose is checked too, since buffered bytes may fail to reach the file only there.
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
}

struct TableState {
    // Starting with old rows and lines shows whether both builds treat leftovers alike.
    Trekordmatrix rekords{{"old0", "3"}, {"old1", ""}};
    ListBoxLines memo;
    std::string failure;

    TableState() { memo.replaceFromPlayer(0, memo.count(), {"earlier", ""}); }

    void build(BuildFunction function) {
        failure.clear();
        try {
            function(scratchFile(), rekords, memo);
        } catch (const Failure& raised) {
            failure = raised.message();
        }
    }
};

void requireSame(const TableState& fast, const TableState& literal, const char* when) {
    if (fast.failure == literal.failure && fast.rekords == literal.rekords && fast.memo.lines() == literal.memo.lines())
        return;
    std::fprintf(stderr,
                 "fast and literal table builds differ %s: failure '%s' vs '%s', %zu vs %zu rows, %d vs %d lines\n",
                 when, fast.failure.c_str(), literal.failure.c_str(), fast.rekords.size(), literal.rekords.size(),
                 fast.memo.count(), literal.memo.count());
    std::abort();
}

bool holdsEndOfDataMark(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (data[i] == 0x1A) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeScratch(data, size);
    TableState fast, literal;

    fast.build(buildTable);
    literal.build(literalBuildTable);
    requireSame(fast, literal, "on the file as given");

    // Both values must be taken before the second build overwrites them.
    const bool countedBefore = fast.failure.empty();
    const size_t linesBefore = fast.rekords.size();
    appendScoreLine(scratchFile(), std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 5)), -7);
    fast.build(buildTable);
    literal.build(literalBuildTable);
    requireSame(fast, literal, "after a save");

    // Without a mark the saved line can only ever add exactly one line.
    if (!holdsEndOfDataMark(data, size) && countedBefore && fast.failure.empty() &&
        fast.rekords.size() != linesBefore + 1) {
        std::fprintf(stderr, "a save turned %zu lines into %zu\n", linesBefore, fast.rekords.size());
        std::abort();
    }
    return 0;
}
