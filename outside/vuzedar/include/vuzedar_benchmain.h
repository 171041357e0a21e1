// The main of a map benchmark program: the basemap data of the program
// folder are read first, since a first draw of an empty map measures nothing.
// Only benchmark programs include this (it needs Google Benchmark).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vuzedar_testhook.h"

namespace vuzhook {

// `programDir` is the build's program folder unless QORVI_PROGRAM_DIR names
// another; windows are headless unless QORVI_DISPLAY names a presenter.
inline int RunMapBenchmarks(int argc, char** argv, const char* programDir, const char* name) {
  setenv("QORVI_PROGRAM_DIR", programDir, 0);
  setenv("QORVI_DISPLAY", "headless", 0);
  const std::string error = WaitForBasemap();
  if (!error.empty()) {
    std::fprintf(stderr, "%s: no basemap data below %s: %s\n", name, std::getenv("QORVI_PROGRAM_DIR"),
                 error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vuzhook
