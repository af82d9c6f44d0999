// Writing the temperature and coordinates files of the largest grid (1000 x 500 nodes).
#include "core/export.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace tovelin::core;

static void BM_ExportLargestGrid(benchmark::State& bench)
{
    Snapshot result{};
    result.x = Vector::LinSpaced(1000, 0.0, 1.0);
    result.y = Vector::LinSpaced(500, 0.0, 0.5);
    // Random lies in [-1, 1], so the values span -130 to 170 and the written numbers vary in sign
    // and length. Rows follow y and columns follow x, as in the coordinates above.
    result.T = Field::Random(500, 1000) * 150.0 + 20.0;
    const auto path = (std::filesystem::temp_directory_path() / "tovelin_bench_export.csv").string();
    for (auto _ : bench)
        benchmark::DoNotOptimize(export_temperature_csv({path, result}));
    std::filesystem::remove(path);
    // The export derives this second name itself, so the clean-up uses the same function.
    std::filesystem::remove(coordinates_path(path));
}
BENCHMARK(BM_ExportLargestGrid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
