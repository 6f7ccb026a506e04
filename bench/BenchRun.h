#pragma once

// How a benchmark runs: in full (on request, with its budgets) or short (small counts, a few
// seconds), as the thorough test level runs every benchmark to prove it still builds and measures.
class BenchRun {
public:
    // Short when LUMO_BENCH_SHORT is set to anything but "0" or nothing.
    static bool isShort();
    // The full count, or the short one in a short run.
    static int count(int full, int brief);
    // Records a measure that could not be taken (a call never answered, a page never loaded).
    static void missed(const char *what);
    // The exit status: 2 when a measure was missed; 1 when a full run is over budget; else 0 (a short
    // run's figures are too few to judge a budget).
    static int exitCode(bool withinBudget = true);

private:
    static inline int missed_ = 0;
};
