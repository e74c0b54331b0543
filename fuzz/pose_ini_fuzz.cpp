// pose.ini: any bytes leave a name that is either empty or a line's worth of text, and a credit
// only when the file set one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "io/pose_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::PoseIni ini;
  std::vector<std::string> warnings;
  velmo::ParsePoseIniText(std::string_view(reinterpret_cast<const char*>(data), size), ini, &warnings);
  if (ini.name.size() > velmo::kPoseIniLineMaxBytes || ini.credit.size() > velmo::kPoseIniLineMaxBytes) std::abort();
  if (!ini.hasCredit && !ini.credit.empty()) std::abort();
  if (ini.name.find('\n') != std::string::npos || ini.credit.find('\n') != std::string::npos) std::abort();
  return 0;
}
