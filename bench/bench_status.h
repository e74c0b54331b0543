#pragma once
// A benchmark that times a failing call measures nothing: a status other than kOk stops the run
// and marks it as an error in the report.

#include <benchmark/benchmark.h>

#include "model/status.h"

namespace velmo::bench {

inline bool Failed(benchmark::State& state, Status status, const char* what) {
  if (status == kOk) return false;
  state.SkipWithError(what);
  return true;
}

}  // namespace velmo::bench
