/*
 * Builds a layer of line art from the drawings of the active layer. The paper colour and threshold
 * in the trace settings pass through TraceParams to the extraction, and PickTracePaper can fill in
 * the paper from the current cel. TraceToNewLayer puts the new cels straight into the document,
 * gathers their exposures in one column per cut, and hands layer and columns to a single command.
 */
#include "editor/trace_layer.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "model/commands/layer_stack_command.h"

namespace velmo {

std::uint8_t PaperByte(float fraction) {
  // Written as a negated test so that NaN also gives 0 instead of reaching the integer conversion.
  // Further down, 0.5 becomes 128.
  if (!(fraction > 0.0f)) return 0;
  if (fraction >= 1.0f) return 255;
  return std::uint8_t(std::floor(fraction * 255.0f + 0.5f));
}

LineArtParams TraceParams(const std::array<float, 3>& paper, std::int32_t threshold) {
  LineArtParams p;
  // The first channel goes in the lowest byte and the top byte is always 255: 1, 0.5, 0 packs to
  // 0xFF0080FF. PickTracePaper unpacks in the same order.
  p.paper = std::uint32_t(PaperByte(paper[0])) | std::uint32_t(PaperByte(paper[1])) << 8 |
            std::uint32_t(PaperByte(paper[2])) << 16 | 0xFF000000u;
  p.threshold = threshold;
  return p;
}

void PickTracePaper(AppState& app) {
  const Cel* cel = app.editor.CurrentCel();
  std::uint32_t paper = 0;
  // The result is only tested, so the user's threshold setting stays as it is. On failure the
  // paper setting does too.
  if (!cel || !AutoLineThreshold(cel->raster, paper)) return;
  TraceState& t = app.requests.trace;
  for (int c = 0; c < 3; ++c) t.tracePaper[std::size_t(c)] = float((paper >> (8 * c)) & 0xFF) / 255.0f;
}

void TraceToNewLayer(AppState& app) {
  Editor& ed = app.editor;
  Document& doc = ed.document;
  TraceState& t = app.requests.trace;
  const std::int32_t s = ed.activeLayer;
  const Layer* source = doc.LayerAt(s);
  if (!source || doc.nextLayerId == kNoId) return;
  app.autosaver.StopWorker();
  const LineArtParams params = TraceParams(t.tracePaper, t.traceThreshold);
  const SelectionMask& sel = app.requests.select.selection;
  // A null mask stands for no selection, and it also decides the ending of the message below.
  const SelectionMask* only = sel.HasSelection() ? &sel : nullptr;

  // The new layer's record; its id is the one the document hands out next, and putting it in
  // raises the counter past it.
  Layer layer;
  layer.id = doc.nextLayerId;
  layer.name = source->name + " trace";

  // Indexed by cut, so cuts that are skipped keep an empty column in their place.
  std::vector<ExposureTrack> columns(doc.cuts.size());
  std::map<std::int32_t, std::uint32_t> traced;  // source cel -> its trace, for this request only
  std::int32_t count = 0;
  std::int32_t playFrame = 0;
  const std::int32_t playCut = doc.CutAtFrame(ed.playhead, &playFrame);
  for (std::int32_t ci = 0; ci < doc.CutCount(); ++ci) {
    if (!t.traceAllCuts && ci != ed.activeCut) continue;
    const ExposureTrack* track = doc.CutAt(ci)->Track(s);
    if (!track) continue;
    std::int32_t first = 0, end = doc.CutAt(ci)->length;
    if (!t.traceAllCuts) {
      if (ci != playCut) continue;  // the playhead is not in the active cut: no frame to trace
      first = playFrame;
      end = playFrame + 1;
    }
    ExposureTrack& column = columns[std::size_t(ci)];
    for (std::int32_t f = first; f < end; ++f) {
      const std::int32_t id = track->At(f);
      if (id < 0) continue;
      // A drawing held for four frames is extracted once, and all four exposures show the same new
      // cel.
      auto found = traced.find(id);
      if (found == traced.end()) {
        const Cel* from = doc.CelAt(id);
        if (!from) continue;
        Image art;
        if (ExtractLineArt(from->raster, params, art, only) != kOk) continue;
        Cel* trace = doc.NewCel(from->name + "'");
        if (!trace) continue;
        trace->raster = std::move(art);
        found = traced.emplace(id, trace->id).first;
        ++count;
      }
      // The column grows only as far as the last traced frame. If frame 5 is the first one traced,
      // the length becomes 6 and frames 0 to 4 hold no cel.
      if (column.Length() <= f) column.cels.resize(std::size_t(f) + 1, kNoCel);
      column.cels[std::size_t(f)] = found->second;
    }
  }

  // Copied because the layer is moved into the command, and the message still needs its name.
  const std::string name = layer.name;
  if (ed.ApplyAndPush(std::make_unique<LayerStackCommand>(true, s + 1, std::move(layer), std::move(columns))) != kOk)
    return;
  // The new layer went in at s + 1, so index s is still the source.
  if (t.traceHideSource) doc.LayerAt(s)->visible = false;  // not part of the undo step
  ed.activeLayer = s + 1;
  ed.MarkRedraw();
  ed.MarkChanged();
  char line[256];
  // The layer is added even when nothing was traced; only the message differs.
  if (count > 0)
    std::snprintf(line, sizeof line, "traced %d drawing%s onto \"%s\"%s", count, count == 1 ? "" : "s", name.c_str(),
                  only ? ", inside the selection only" : "");
  else
    std::snprintf(line, sizeof line, "nothing to trace - that layer has no cels here");
  t.traceMessage = line;
}

}  // namespace velmo
