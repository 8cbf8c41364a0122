// The transfer benchmarks: each case runs programs of its own, so no platform here.
#include <benchmark/benchmark.h>

void RegisterTransferBenchmarks();

int main(int argc, char** argv) {
    RegisterTransferBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
