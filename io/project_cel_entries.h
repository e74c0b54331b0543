#pragma once
// One cel's archive entries, prepared off the writing thread: the PNG raster, the VIX1 index
// plane and the VGLN linework, each with its CRC-32, so the thread that writes the archive only
// copies bytes to the file. The project writer spreads the preparation over every core.

#include <cstdint>
#include <vector>

#include "io/checked_archive_writer.h"
#include "io/zlib_codec.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

struct CelPayload {
  std::vector<std::uint8_t> bytes;  // empty: the cel has no such entry
  std::uint32_t crc = 0;
};

struct EncodedCelEntries {
  CelPayload png, idx, lin;
};

// Encodes every entry the writer stores for the cel on the calling thread alone (one core: the
// caller is one of many threads doing the same); `effort` is the PNG's (png_io.h). kOk, or the
// failing encoder's status.
Status EncodeCelEntries(const Cel& cel, EncodedCelEntries& out, DeflateEffort effort = DeflateEffort::kSmallest);

// Adds the prepared entries as "cels/%04d.png", ".idx" and ".lin" in that order; the archive's
// status on failure.
Status AddCelEntries(CheckedArchiveWriter& zip, std::uint32_t celId, const EncodedCelEntries& entries);

}  // namespace velmo
