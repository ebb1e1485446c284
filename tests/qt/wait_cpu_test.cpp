// How much processor the game's waits use: a game-length sequence of real
// waits with the round refresh switched on and a counter changing between
// them, as during play.
// Prints CPU time over wall time; fails above a generous bound.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "qt/shell.h"
#include "game/form.h"
#include "saving/shared_score_store.h"
#include "tests/support/stub_view.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const double bound = argc > 2 ? std::atof(argv[2]) : 0.25;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Shell shell("flurrybash");
    StubView view;
    SharedScoreStore scores(shell, kNoScoreFile, "");
    TForm1 form(shell, view, scores);
    shell.setForm(&form);
    form.create();
    form.setTimerEnabled(TimerId::Timer2, true);

    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    int waits = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() < seconds) {
        form.Delay(200);
        ++form.counters.Snowballs;
        form.Delay(800);
        waits += 2;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("%d waits over %.2f s of wall time used %.3f s of CPU: %.2f %% of one core\n", waits, wall, cpu,
                100.0 * cpu / wall);
    return cpu / wall < bound ? 0 : 1;
}
