/*
 * Lays typed text into the drawn cel as ink, in one pass from checks to commit. The checks come
 * first and return before any cel is asked for, so a refusal leaves the film's pixels alone. The
 * text is then rasterised to a coverage bitmap, placed relative to the anchor and blended into the
 * cel under the painting selection. The Editor's beforeImage must be set before that blend, and
 * EndStroke called after it.
 */
#include "app/text_stamp.h"

#include <algorithm>
#include <cstdio>

#include "app/tool_input.h"
#include "assets/text_font_files.h"
#include "editor/file_jobs.h"
#include "editor/selection_actions.h"
#include "paint/selection_mask.h"
#include "paint/text_rasterizer.h"

namespace velmo {
namespace {

TextStampResult Refuse(TextStampResult result, const char* why) {
  std::printf("[app] text not placed: %s\n", why);
  std::fflush(stdout);
  return result;
}

// Blends the coverage into the raster at (left, top); answers whether any byte changed and grows
// `touched` by every pixel the ink reached (k > 0).
bool BlendCoverage(Image& raster, const TextBitmap& bitmap, std::int32_t left, std::int32_t top, BrushColor colour,
                   const SelectionMask* selection, PixelRect& touched) {
  // Clips the bitmap to the raster, so the loops need no bounds checks: with left -3, drawing
  // starts at x 0 and reads coverage column 3.
  const std::int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
  const std::int32_t x1 = std::min(left + bitmap.width, raster.width);  // exclusive
  const std::int32_t y1 = std::min(top + bitmap.height, raster.height);
  const std::uint32_t ink[3] = {colour.r, colour.g, colour.b};
  bool changed = false;
  for (std::int32_t y = y0; y < y1; ++y) {
    const std::uint8_t* cover = bitmap.coverage.data() + std::size_t(y - top) * std::size_t(bitmap.width);
    std::uint8_t* row = raster.Row(y);
    for (std::int32_t x = x0; x < x1; ++x) {
      const std::uint32_t c = cover[x - left];
      if (c == 0) continue;
      // No selection counts as 255 everywhere. A selection value of 128 over coverage 200 gives k
      // = 100.
      const std::uint32_t k = (selection ? std::uint32_t(selection->Get(x, y)) : 255u) * c / 255u;
      if (k == 0) continue;
      std::uint8_t* px = row + std::size_t(x) * 4;
      // The raster is premultiplied and the ink opaque, so one rule serves colour and alpha.
      std::uint8_t out[4];
      // The added 127 rounds to nearest: ink 200 at k 100 over 50 gives 27877 / 255 = 109.
      for (int i = 0; i < 3; ++i) out[i] = std::uint8_t((ink[i] * k + (255u - k) * px[i] + 127u) / 255u);
      out[3] = std::uint8_t((255u * k + (255u - k) * px[3] + 127u) / 255u);
      for (int i = 0; i < 4; ++i) {
        changed = changed || out[i] != px[i];
        px[i] = out[i];
      }
      // Grows even where the bytes stay equal, as with black ink on opaque black, so `touched` can
      // be filled while `changed` is false.
      touched.Include(PixelRect{x, y, x, y});
    }
  }
  return changed;
}

}  // namespace

TextStampResult StampTextWithFont(AppState& app, const TextFont* font) {
  const TextToolState& tool = app.requests.textTool;
  if (tool.text.empty()) return TextStampResult::kNothing;
  Editor& ed = app.editor;
  // Each check arms its own notice at the anchor, and the first that applies wins: a locked
  // linework layer answers kLocked.
  if (ArmLockedLayerNotice(app, tool.anchor.x, tool.anchor.y))
    return Refuse(TextStampResult::kLocked, "the layer is locked");
  if (ArmPendingLayerAction(app, tool.anchor.x, tool.anchor.y))
    return Refuse(TextStampResult::kLinework, "a linework layer holds strokes, not pixels");
  if (font == nullptr) return Refuse(TextStampResult::kNoFont, "no font was found for the text tool");
  if (FilmBusy(app)) return Refuse(TextStampResult::kBusy, "the film is being saved, opened or exported");

  TextBitmap bitmap;
  const float size = float(std::clamp(tool.size, kTextSizeMin, kTextSizeMax));
  if (!RenderTextWithFont(*font, tool.text.c_str(), size, bitmap)) return TextStampResult::kNothing;
  const std::int32_t left = std::int32_t(tool.anchor.x) + bitmap.originX;
  const std::int32_t top = std::int32_t(tool.anchor.y) + bitmap.originY;
  const Document& doc = ed.document;
  // Ink wholly off the canvas leaves the cel alone: no new cel, nothing to unwind.
  if (left >= doc.width || top >= doc.height || left + bitmap.width <= 0 || top + bitmap.height <= 0)
    return TextStampResult::kNothing;

  // Asked for only now, since this call may make a new cel.
  Cel* cel = ed.CelForDrawing();
  if (cel == nullptr) return TextStampResult::kNothing;
  ed.beforeImage = cel->raster;
  PixelRect touched;
  const SelectionMask* selection = PaintingSelection(app);
  const bool changed = BlendCoverage(cel->raster, bitmap, left, top, tool.color, selection, touched);
  // Text is no swatch's colour: the commit clears the ids under the pixels it changed.
  const std::int32_t ink = ed.inkSwatch;
  // Set to -1 only across the commit, then put back, so the next stroke's ink is unaffected.
  ed.inkSwatch = -1;
  ed.EndStroke(cel, changed, touched, "Text", selection);
  ed.inkSwatch = ink;
  if (!changed) return TextStampResult::kNothing;
  // The rect's corners are inclusive, hence the + 1: x 10 to 14 is 5 pixels.
  std::printf("[app] text placed at %d,%d (%dx%d px box)\n", touched.x0, touched.y0, touched.x1 - touched.x0 + 1,
              touched.y1 - touched.y0 + 1);
  std::fflush(stdout);
  return TextStampResult::kStamped;
}

TextStampResult StampText(AppState& app) { return StampTextWithFont(app, SharedTextFont()); }

void PlaceText(AppState& app) {
  // Must run before the clear below, because the stamp reads the tool's text.
  StampText(app);
  app.requests.textTool.placing = false;
  app.requests.textTool.text.clear();
}

void CancelText(AppState& app) { app.requests.textTool.placing = false; }

}  // namespace velmo
