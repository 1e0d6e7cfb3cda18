// The 4x4 multiply in its plain and SSE forms, and the random generators.
// Run: build/math_bench (see bench/README.md).
#include <benchmark/benchmark.h>

#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mRandom.h"

namespace {

// A chain of products, each feeding the next, so nothing is hoisted.
template <void (*Multiply)(const F32*, const F32*, F32*)>
void multiply4x4(benchmark::State& state) {
  Matrix4F a(Point3F(0.1f, 0.2f, 0.3f), Point3F(1.0f, 2.0f, 3.0f));
  const Matrix4F b(Point3F(-0.3f, 0.1f, 0.05f), Point3F(0.5f, 0.0f, -1.0f));
  for (auto _ : state) {
    // The destination is also the left operand, so each call must wait for the one before it and
    // the time shown is that of dependent products.
    Multiply(a.m, b.m, a.m);
    benchmark::DoNotOptimize(a.m);
  }
}
BENCHMARK(multiply4x4<MathFn::multiplyMatricesC>)->Name("Multiply4x4/C");
BENCHMARK(multiply4x4<MathFn::multiplyMatricesSSE>)->Name("Multiply4x4/SSE");

void multiplyThroughTable(benchmark::State& state) {
  // The plain set goes in first whatever ran before, so argument 0 measures it and argument 1 lays
  // the SSE set over it.
  installMathLibraryC();
  if (state.range(0)) installMathSSE();
  Matrix4F a(Point3F(0.1f, 0.2f, 0.3f)), b(Point3F(-0.3f, 0.1f, 0.05f));
  for (auto _ : state) {
    a.mul(b);
    benchmark::DoNotOptimize(a.m);
  }
  // The installed set outlives this function, so the plain one is put back for whatever runs next.
  installMathLibraryC();
}
BENCHMARK(multiplyThroughTable)->Arg(0)->Arg(1)->ArgName("sse");

template <class Generator>
void randI(benchmark::State& state) {
  // Seeding stays outside the timed loop, and the fixed seed starts each run from the same state.
  Generator g(12345);
  for (auto _ : state) benchmark::DoNotOptimize(g.randI());
}
BENCHMARK(randI<MRandomLCG>)->Name("RandI/LCG");
BENCHMARK(randI<MRandomR250>)->Name("RandI/R250");

template <class Generator>
void randF(benchmark::State& state) {
  Generator g(12345);
  for (auto _ : state) benchmark::DoNotOptimize(g.randF());
}
BENCHMARK(randF<MRandomLCG>)->Name("RandF/LCG");
BENCHMARK(randF<MRandomR250>)->Name("RandF/R250");

}  // namespace

BENCHMARK_MAIN();
