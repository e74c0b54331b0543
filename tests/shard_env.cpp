// A test program runs as a slice of its cases when CTest sets GoogleTest's sharding variables.
// Several tests start the program again as a child with a filter of their own (a writer, a
// window in a process of its own): the child must run that case whatever slice the parent is,
// so the variables are dropped once the parent has chosen its cases, before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DropShardVariables : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) unsetenv(name);
  }
};

[[maybe_unused]] ::testing::Environment* const kDropShardVariables =
    ::testing::AddGlobalTestEnvironment(new DropShardVariables);

}  // namespace
