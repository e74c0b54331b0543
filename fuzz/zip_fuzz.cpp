// ZIP reader: open from memory (classic and ZIP64 archives), then read every entry and check its
// name before it could become a path; the no-copy check must judge every entry as the reads do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/archive_names.h"
#include "io/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velmo::ZipReader reader;
  if (reader.OpenMemory(std::vector<std::uint8_t>(data, data + size)) != velmo::kOk) {
    if (!reader.EntryNames().empty()) std::abort();  // a failed open leaves nothing behind
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  std::string path;
  const bool allWhole = reader.CheckEntries().Ok();
  for (const std::string& name : reader.EntryNames()) {
    if (!reader.Has(name)) std::abort();
    const bool read = reader.ReadStored(name, bytes);
    if (read && bytes.size() > size) std::abort();
    if (allWhole && !read) std::abort();  // a check that passes an entry the reader refuses
    if (velmo::EntryPathUnder("out", name, path) != velmo::kOk) continue;
    // A name that became a path is relative and never climbs.
    if (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) std::abort();
    std::size_t start = 0;
    while (start <= name.size()) {
      std::size_t end = name.find_first_of("/\\", start);
      if (end == std::string::npos) end = name.size();
      if (name.compare(start, end - start, "..") == 0) std::abort();
      start = end + 1;
    }
  }
  return 0;
}
