#pragma once
// The frame driver of an export: fixes the frame range and the output size from the camera (or the
// canvas), renders every frame through the compositor, crops and scales each to its camera
// rectangle and flattens it onto the paper colour on every core (frames side by side, with the
// exporter's own per-frame preparation), hands them to the exporter in frame order, adds
// title-card frames, reports progress and honours cancel. Also the sound
// mixdown that lines up with the exported frames.

#include <cstdint>
#include <string>

#include "editor/title_card.h"
#include "io/exporter.h"
#include "io/job_progress.h"
#include "io/save_fault.h"
#include "model/document.h"
#include "model/status.h"

namespace velmo {

// Film frames first..last (0-based, inclusive); count 0 when the film is empty.
struct ExportRange {
  std::int32_t first = 0;
  std::int32_t last = -1;
  std::int32_t count = 0;
};

// The range the driver exports: first raised to 0 and kept inside the film, a negative or
// too-large last meaning the film's end. The export action sizes the sound mixdown with the same
// range, so the sound is never longer or shorter than the frames actually written.
ExportRange ClampExportRange(std::int32_t frames, std::int32_t first, std::int32_t last);

// Where the time of an export went, for the benchmarks: compositing (render, resample, flatten,
// summed over the threads), the exporter's own calls (its preparation summed over the threads),
// and the exporter's thread waiting for the next frame in order.
struct ExportStats {
  double composeSeconds = 0.0;
  double encodeSeconds = 0.0;
  double encoderIdleSeconds = 0.0;
  std::int32_t framesWritten = 0;
};

// The output size: the camera of film frame 0 (the canvas when it has none), evened down, at
// least 2, then scaled when 1 <= scale <= 99.
void ExportOutputSize(const Document& doc, std::int32_t scale, std::int32_t& width, std::int32_t& height);

// kOk, kStatusCancelled when the cancel byte was set before a frame, or the first failing
// status (the exporter is then aborted; a Begin failure is returned without Abort).
Status ExportFrames(const Document& doc, Exporter& exporter, const std::string& path, const TitleCardSettings& card,
                    JobProgress* progress, std::int32_t scale, std::int32_t first, std::int32_t last,
                    ExportStats* stats = nullptr);

// A 16-bit WAV of the film's sound for `count` frames from film frame `first`, with silence for
// the title-card frames, as long as those frames last. False when there is nothing to mix (`fault`
// left kNone) or the file cannot be written (`fault`, when given, says why; kOther when the
// system did not say).
[[nodiscard]] bool WriteExportMixdown(const Document& doc, const TitleCardSettings& card, std::int32_t first, std::int32_t count,
                        const std::string& wavPath, SaveFault* fault = nullptr);

}  // namespace velmo
