#pragma once
// Spreads per-item work over the cores while keeping one consumer in item order: the project
// writer encodes cels on every core and still writes them into the archive one after another,
// and the reader decodes them the same way.

#include <cstdint>
#include <functional>

#include "io/job_progress.h"
#include "model/status.h"

namespace velmo {

struct PipelineStep {
  // Runs once per item on any thread; items are independent of each other.
  std::function<Status(std::int32_t item)> produce;
  // Runs on the calling thread in item order with the item's produce status; a non-zero
  // result stops the pipeline and is returned.
  std::function<Status(std::int32_t item, Status produced)> consume;
};

// Helper threads the cel pipelines use: one per core, since the caller mostly waits for the
// next item in order and only consumes it (writing an archive entry takes a sliver of the time
// encoding it does). 0 on a single core. The environment variable VELMO_THREADS=n (1 to 32)
// asks for n threads in all instead: n - 1 helpers beside the caller.
std::int32_t DefaultPipelineHelpers();

// Fixes the threads the cel pipelines use from now on (1: the serial loop; at most 32; 0 goes
// back to one per core). The benchmarks compare thread counts through the real file jobs.
void SetPipelineThreads(std::int32_t threads);

// Runs every item through produce and consume. At most `window` items are produced ahead of the
// one being consumed, so finished work waiting for its turn stays bounded. The caller produces
// only the item it waits for, and only when no helper has taken it yet, so `helpers` 0 is the
// plain serial loop and with helpers the caller is free to consume the moment an item is ready.
// The cancel byte is read before each item is consumed (kStatusCancelled) and before each
// produce starts, so a cancel is answered within the time of one item. Every helper has
// finished when this returns.
Status RunOrderedPipeline(std::int32_t count, std::int32_t helpers, std::int32_t window, const PipelineStep& step,
                          const JobProgress* progress);

}  // namespace velmo
