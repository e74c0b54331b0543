#pragma once
// The tablet lines of the start-up report on Linux: the pens the X server lists through
// XInput2 with their axes, or why none can be read. Builds without the front end say so.

#include <string>
#include <vector>

namespace velmo {

std::vector<std::string> DescribeTablets();

}  // namespace velmo
