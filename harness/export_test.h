#pragma once
// --export [folder]: the whole export path over the torture film: the frame driver with the
// PNG-sequence, GIF and plug-in exporters, ranges, scaling, cancel and progress, camera framing,
// the sound mixdown, and the video plug-in with and without sound (SKIP without ffmpeg).

#include <cstdint>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/image.h"

namespace velmo::harness {

int RunExportTest(const std::string& dir);

// Files ending ".png" in a folder (0 when it cannot be read).
std::int32_t ListPngFiles(const std::string& folder);
// Removes the folder with everything in it when it exists.
void ClearFolder(const std::string& folder);

// A document and the folder its exports go under.
struct ExportContext {
  const Document* document = nullptr;
  std::string folder;
};
// The whole film as a PNG sequence at 100 percent into folder/name (removed first).
bool ExportToFolder(const ExportContext& context, const std::string& name);
// The same, then "0001.png" of that folder loaded into `out`.
bool ExportAndLoadFirstFrame(const ExportContext& context, const std::string& name, Image& out);

// n samples of sin(2 pi 220 i / n) x 8000, truncated: one second of 220 Hz at n Hz.
std::vector<std::int16_t> MakeTone(std::int32_t n);

}  // namespace velmo::harness
