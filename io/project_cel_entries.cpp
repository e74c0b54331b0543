/*
 * Encoding and archiving are split: EncodeCelEntries fills buffers and checksums without touching
 * the archive, and AddCelEntries later hands them to the writer. An empty idx or lin buffer is
 * what tells the second step to leave that entry out.
 */
#include "io/project_cel_entries.h"

#include "io/cel_payloads.h"
#include "io/crc32.h"
#include "io/png_io.h"
#include "io/project_json.h"

namespace velmo {
namespace {

void Seal(CelPayload& payload) {
  payload.crc = payload.bytes.empty() ? 0 : Crc32(payload.bytes.data(), payload.bytes.size());
}

Status AddPayload(CheckedArchiveWriter& zip, std::uint32_t celId, const char* extension, const CelPayload& payload) {
  return zip.AddEntryWithCrc(CelEntryName(celId, extension), payload.bytes.data(), payload.bytes.size(), payload.crc);
}

}  // namespace

Status EncodeCelEntries(const Cel& cel, EncodedCelEntries& out, DeflateEffort effort) {
  // Cleared first, so a reused `out` cannot carry an old idx or lin into a cel that has none.
  out = EncodedCelEntries{};
  if (const Status s = EncodePng(cel.raster, out.png.bytes, PngEncodeCores::kOne, effort); s != kOk) return s;
  Seal(out.png);
  if (CelHasIndexEntry(cel)) {
    if (const Status s = EncodeIndexedCel(out.idx.bytes, cel.indexPlane); s != kOk) return s;
    Seal(out.idx);
  }
  if (CelHasLineworkEntry(cel)) {
    if (const Status s = EncodeLinework(out.lin.bytes, cel.strokes); s != kOk) return s;
    Seal(out.lin);
  }
  return kOk;
}

Status AddCelEntries(CheckedArchiveWriter& zip, std::uint32_t celId, const EncodedCelEntries& entries) {
  // The png is added without an emptiness test, since every cel has one. A failure part way leaves
  // the earlier entries in the archive.
  if (const Status s = AddPayload(zip, celId, "png", entries.png); s != kOk) return s;
  if (!entries.idx.bytes.empty())
    if (const Status s = AddPayload(zip, celId, "idx", entries.idx); s != kOk) return s;
  if (!entries.lin.bytes.empty())
    if (const Status s = AddPayload(zip, celId, "lin", entries.lin); s != kOk) return s;
  return kOk;
}

}  // namespace velmo
