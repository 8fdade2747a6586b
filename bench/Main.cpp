// The benchmark program: every family in one run, so that each ratio compares figures taken on
// the same machine minutes apart.
#include "Benchmarks.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
#ifdef _WIN32
    benchmark::AddCustomContext("zandrel_build", "i686 under Wine");
#else
    benchmark::AddCustomContext("zandrel_build", "native");
#endif
    bench::RegisterDecodeBenchmarks();
    bench::RegisterComposeBenchmarks();
#ifdef _WIN32
    bench::RegisterGdiBenchmarks();
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
