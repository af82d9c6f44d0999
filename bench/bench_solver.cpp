// Solver speed on the grids of the reference figures: explicit step, Crank–Nicolson step and
// init_state (assembly + factorisation); `--peak-memory` builds a 1000 x 500 Crank–Nicolson
// state, does 20 steps and prints the peak resident memory.
//
//   bench_solver --benchmark_min_time=0.5
//   bench_solver --peak-memory

#include "core/numfmt.hpp"
#include "core/solver.hpp"
#include "core/solver_internal.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tovelin::core;

namespace {

struct Plate {
    const char* name;
    double Lx, Ly;
    long long nx, ny;
};

constexpr Plate plates[] = {{"51x51", 0.5, 0.5, 51, 51}, {"301x301", 0.5, 0.5, 301, 301}, {"1000x500", 1.0, 0.5, 1000, 500}};

// The reference's set-up: copper, T0 = 10, fixed walls top 0, bottom 50, left and right 150.
Record plate_params(const Plate& plate, const char* method, double dt)
{
    Record p = Record::object();
    p["Lx"] = plate.Lx;
    p["Ly"] = plate.Ly;
    p["dx"] = plate.Lx / static_cast<double>(plate.nx - 1);
    p["dy"] = plate.Ly / static_cast<double>(plate.ny - 1);
    p["method"] = method;
    p["dt"] = dt;
    p["t_end"] = 1e7;
    p["steady_tol"] = 1e-300; // never steady: every call steps
    return p;
}

double explicit_dt(const Plate& plate)
{
    return 0.2 * stability(plate_params(plate, "explicit", 0.01)).dt_max_explicit;
}

// Time of one advance by one step (the step, the rate and the history) on a plate.
void one_step(benchmark::State& bench, const char* method, double dt)
{
    _set_max_threads(static_cast<int>(bench.range(1)));
    SolverState state = init_state(plate_params(plates[bench.range(0)], method, dt));
    for (auto _ : bench)
        benchmark::DoNotOptimize(advance(state, 1));
    _set_max_threads(0);
    bench.SetLabel(plates[bench.range(0)].name);
}

void explicit_step(benchmark::State& bench)
{
    one_step(bench, "explicit", explicit_dt(plates[bench.range(0)]));
}

void crank_nicolson_step(benchmark::State& bench)
{
    one_step(bench, "crank_nicolson", 0.01);
}

void crank_nicolson_init_state(benchmark::State& bench)
{
    const Plate& plate = plates[bench.range(0)];
    const Record params = plate_params(plate, "crank_nicolson", 0.01);
    for (auto _ : bench)
        benchmark::DoNotOptimize(init_state(params));
    bench.SetLabel(plate.name);
}

// args: plate, thread cap (0 = default)
BENCHMARK(explicit_step)->ArgsProduct({{0, 1, 2}, {0}})->Args({2, 1})->Args({2, 4})->Unit(benchmark::kMicrosecond);
BENCHMARK(crank_nicolson_step)->ArgsProduct({{0, 1, 2}, {0}})->Args({2, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(crank_nicolson_init_state)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int peak_memory()
{
    const auto start = std::chrono::steady_clock::now();
    SolverState state = init_state(plate_params(plates[2], "crank_nicolson", 0.01));
    const auto built = std::chrono::steady_clock::now();
    const StepReport report = advance(state, 20);
    const auto stepped = std::chrono::steady_clock::now();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    const std::string line = "1000x500 crank_nicolson: init_state " + format_fixed(seconds(start, built), 3) + " s, 20 steps "
                             + format_fixed(seconds(built, stepped), 3) + " s, rate " + format_general(report.rate, 4)
                             + ", peak RSS " + format_fixed(static_cast<double>(usage.ru_maxrss) / 1024.0, 0) + " MB\n";
    std::fputs(line.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--peak-memory") == 0)
        return peak_memory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
