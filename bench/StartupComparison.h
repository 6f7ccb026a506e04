#pragma once

// Start-up against the floor of the design: the bare engine program (bench/floor, one web view, one web
// channel object answering `echo`, the container's engine flags) and lumo-debug, started in turn on
// the same page (bench/startup-app), offscreen and in a window (on DISPLAY, else on an Xvfb of its
// own). Per start: process start to the page's script, to its first answered call, and the PSS of the
// process and all its engine processes when the page has loaded; medians after a warm-up pair that is
// not counted, each as a ratio to the floor.
class StartupComparison {
public:
    // Prints the medians of `rounds` starts of each program in each mode; whether lumo-debug kept within
    // the budgets (start-up 1.03, PSS 1.02 times the floor's).
    static bool run(int rounds);
};
