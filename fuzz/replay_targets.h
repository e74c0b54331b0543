#pragma once
// The fuzz targets built into velmo_replay, by name, ending in a row of nulls.

#include <cstddef>
#include <cstdint>

struct ReplayTarget {
  const char* name;
  int (*run)(const std::uint8_t* data, std::size_t size);
};

extern const ReplayTarget kReplayTargets[];
