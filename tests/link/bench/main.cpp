// The benchmarks of the link run on the headless platform.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "platform/testing.h"
#include "platform/window.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    platform::InitPlatform(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::ShutdownPlatform();
    return 0;
}
