#pragma once
// Starts Google Benchmark for the receive-path benchmarks: unless the command
// line says otherwise, repetitions in random order (so that the machine's
// other work slows every benchmark alike), reporting their medians. False on
// an argument Google Benchmark does not know.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

inline bool InitializeInterleaved(int argc, char** argv, int repetitions) {
  std::vector<char*> args(argv, argv + argc);
  const bool own_repetitions = std::any_of(args.begin() + 1, args.end(), [](const char* a) {
    return std::strstr(a, "repetitions") || std::strstr(a, "interleaving");
  });
  static std::string repeat;
  repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  static char aggregates[] = "--benchmark_report_aggregates_only=true";
  if (!own_repetitions) args.insert(args.begin() + 1, {repeat.data(), interleaving, aggregates});
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}
