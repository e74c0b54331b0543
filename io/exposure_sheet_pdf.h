#pragma once
// The exposure sheet (timesheet) of a film as a PDF: one row per frame, one column per layer
// with the number of each new drawing and a line down through its hold, cut boundaries with
// their scene and cut labels, camera keys, and the sound tracks in a dialogue column, over as
// many pages as the frames need.

#include <cstdint>
#include <string>
#include <vector>

#include "io/save_fault.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

struct SheetOptions {
  float pageWidth = 595.0f;   // points; 595 x 842 is A4, 612 x 792 US Letter
  float pageHeight = 842.0f;
  std::int32_t framesPerPage = 48;  // 0 or less means 48
};

struct SheetCut {
  const Cut* cut = nullptr;
  std::int32_t sceneIndex = 0;
  std::int32_t startFrame = 0;  // 0-based, over the in-timeline cuts only
  std::int32_t length = 0;
};

// The in-timeline cuts in document order; `totalFrames` receives the sum of their lengths.
std::vector<SheetCut> CollectSheetCuts(const Document& doc, std::int32_t& totalFrames);

// `text` (WinAnsi bytes) when it fits in `maxWidth`; else its longest leading part that fits
// together with "..", followed by ".."; at worst ".." alone.
std::string FitSheetText(int font, float size, const std::string& text, float maxWidth);

// kOk; kStatusNotFound when the file cannot be created; kStatusWriteFailed on a short write, a
// failing close or a move into place that failed, and then an earlier file at the path is as it
// was (PdfWriter::Write). Names and the title are UTF-8 and printed in WinAnsi ('?' for what it cannot show).
// `fault`, when given, is set to why a failed write failed.
Status ExportExposureSheetPdf(const Document& doc, const std::string& title, const SheetOptions& options,
                              const std::string& path, SaveFault* fault = nullptr);

}  // namespace velmo
