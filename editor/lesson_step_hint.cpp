/*
 * Picks the first obstacle between the user and the current lesson step, and words the way round
 * it. LessonStepHint sends the condition by its first word to one helper, which reads the
 * application state and changes nothing. A helper tests its obstacles in a fixed order and returns
 * at the first it finds, so clearing one brings up the next on a later call. A default LessonHint,
 * of kind kNone with no text, means nothing stands in the way.
 */
#include "editor/lesson_step_hint.h"

#include <algorithm>
#include <cstdint>

#include "editor/lesson_runner.h"
#include "editor/selection_actions.h"
#include "editor/tool_order.h"
#include "io/text_lines.h"
#include "model/layer.h"

namespace velmo {
namespace {

// The step count of "frame N"; saturates rather than overflows, as the runner reads it.
std::int64_t FrameSteps(std::string_view until) {
  // A condition with no blank, or with no digit after it, gives 0, which FrameHint takes as no
  // hint. Reading stops at the first non-digit, so "frame 12x" gives 12.
  const std::size_t blank = until.find(' ');
  if (blank == std::string_view::npos) return 0;
  std::int64_t n = 0;
  for (const char c : TrimBlanks(until.substr(blank + 1))) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Checked after each digit, so n is at most INT32_MAX before the next multiplication and the
    // 64-bit product cannot overflow.
    if (n > INT32_MAX) return INT32_MAX;
  }
  return n;
}

std::string FramesText(std::int64_t n) { return n == 1 ? "one frame" : std::to_string(n) + " frames"; }

// Judged at the playhead as it stands: what is left of the run forward still fits before the
// film's end, else what a run back needs fits after its start.
LessonHint FrameHint(const AppState& app, std::string_view until, std::int32_t framesStepped) {
  const std::int64_t steps = FrameSteps(until);
  const std::int64_t length = app.editor.document.FilmFrameCount();
  const std::int64_t at = app.editor.playhead;
  // A run the other way counts for nothing here: framesStepped of -2 is clamped to 0 and the full
  // count is still needed forward.
  const std::int64_t forward = steps - std::max<std::int64_t>(framesStepped, 0);
  // The last frame is length - 1, so the landing frame must stay below length. With 10 frames, the
  // playhead at 8, "frame 3" and one step forward taken, forward is 2 and 8 + 2 reaches 10, so a
  // hint is due.
  if (steps <= 0 || at + forward < length) return {};
  // The mirror of forward: only a negative run shortens it. In the same example back is the full
  // 3, since going back starts a new run, and 8 - 3 = 5 is still in the film.
  const std::int64_t back = steps - std::max<std::int64_t>(-std::int64_t(framesStepped), 0);
  if (at - back >= 0) {
    const std::string why = at + 1 >= length
                                ? "This is the film's last frame, so Next Frame has nowhere to go"
                                : "The film ends " + FramesText(length - 1 - at) + " from here, too soon to step " +
                                      FramesText(forward) + " forward";
    return {LessonHintKind::kStepBack,
            why + ": step " + FramesText(back) + " back instead, with Previous Frame or the Left arrow."};
  }
  // Reached when neither direction has room from the playhead, as in a film of one frame: at 0, a
  // step forward reaches length and a step back falls below 0.
  return {LessonHintKind::kAddFrames,
          "This film is only " + FramesText(length) +
              " long, so there is nowhere to step to: make it longer with Cut > New Cut, then step forward."};
}

// Tools whose drag on the sheet records an edit of a drawing layer's cel; a linework layer takes
// only the brush and the line, drawn with a pen.
bool ToolDraws(Tool tool, bool linework) {
  // Fill is refused on a linework layer, so there StrokeHint asks for the Brush even though the
  // same tool passes on a drawing layer.
  return tool == Tool::kBrush || tool == Tool::kLine || (!linework && tool == Tool::kFill);
}

// Whether any of the paper shows in the canvas area; true where the area is not known yet.
bool PaperInSight(const AppState& app) {
  const FloatRect& hole = app.requests.view.canvasRect;
  const Document& doc = app.editor.document;
  // An unknown canvas area or a document without size must not produce a hint, so both count as in
  // sight.
  if (!(hole.width > 0.0f && hole.height > 0.0f) || doc.width <= 0 || doc.height <= 0) return true;
  const CanvasView& view = app.View();
  const float w = float(doc.width), h = float(doc.height);
  const ViewPoint corners[4] = {view.CanvasToScreen({0.0f, 0.0f}), view.CanvasToScreen({w, 0.0f}),
                                view.CanvasToScreen({0.0f, h}), view.CanvasToScreen({w, h})};
  // The box grows over all four corners, so it doesn't matter which of them the view puts leftmost
  // or topmost.
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const ViewPoint& p : corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // Strict comparisons: paper that only touches the edge of the canvas area shows no pixel and
  // counts as out of sight.
  return x1 > hole.x && x0 < hole.x + hole.width && y1 > hole.y && y0 < hole.y + hole.height;
}

// Goes from the layer to the tool, the brush, the selection and last the view. The order matters:
// the pen checks assume a tool that draws on this layer. With no active layer, the layer checks
// are skipped and the rest treat it as a drawing layer.
LessonHint StrokeHint(const AppState& app) {
  const Document& doc = app.editor.document;
  const std::int32_t active = app.editor.activeLayer;
  const Layer* layer = doc.LayerAt(active);
  const std::string orAnother = ", or click another layer's row.";
  if (layer != nullptr && layer->locked)
    return {LessonHintKind::kUnlockLayer,
            "The active layer \"" + layer->name +
                "\" is locked: unlock it with the second box before its name in the dope sheet" + orAnother};
  // What lands on a hidden or fully transparent layer shows nowhere: the stroke does not count.
  if (layer != nullptr && !layer->visible)
    return {LessonHintKind::kShowLayer,
            "The active layer \"" + layer->name +
                "\" is hidden: show it with the first box before its name in the dope sheet" + orAnother,
            true};
  // The layer's own visibility was ruled out just above, so a false answer here is put down to its
  // group. The name stays empty if the group can't be found.
  if (layer != nullptr && !doc.IsLayerVisible(active)) {
    const LayerGroup* group = doc.LayerGroupById(layer->group);
    return {LessonHintKind::kShowGroup,
            "The active layer \"" + layer->name + "\" is in the hidden group \"" + (group ? group->name : "") +
                "\": show the group with the box before its name in the dope sheet" + orAnother,
            true};
  }
  if (layer != nullptr && layer->opacity <= 0.0f)
    return {LessonHintKind::kLayerOpacity,
            "The active layer \"" + layer->name +
                "\" is at 0% opacity, so nothing drawn on it shows: right-click its name in the dope sheet and "
                "raise Opacity" + orAnother,
            true};
  // Decides three later checks: which tools draw, whether a pen is required, and whether a
  // selection matters.
  const bool linework = layer != nullptr && layer->kind == kLayerLinework;
  const Tool tool = app.requests.tool.activeTool;
  if (!ToolDraws(tool, linework))
    return {LessonHintKind::kPickBrush, std::string("The ") + ToolInfoFor(std::int32_t(tool)).displayName +
                                            " tool in hand draws nothing here: pick the Brush (B) first."};
  // Fill was already turned away for linework, so only the brush and the line get this far, and
  // both draw with app.pen.
  if (linework && app.pen.mode != kBrushPen)
    return {LessonHintKind::kPickPen,
            "\"" + layer->name +
                "\" is a linework layer, which only a pen brush draws on: pick Ink Pen in the Brush card, or click a "
                "drawing layer's row in the dope sheet."};
  // Fill is exempt from the brush's opacity and flow. When both are 0 the text names Opacity, and
  // Flow comes up once Opacity is raised.
  if (tool != Tool::kFill && (app.pen.opacity <= 0.0f || app.pen.flow <= 0.0f))
    return {LessonHintKind::kBrushOpacity, std::string("The brush's ") +
                                               (app.pen.opacity <= 0.0f ? "Opacity" : "Flow") +
                                               " is at 0%, so a stroke lays nothing: raise it in the Brush card."};
  // A linework layer keeps its lines whole past the selection's edge; on the others it clips.
  if (!linework && PaintingSelection(app) != nullptr)
    return {LessonHintKind::kDropSelection,
            "Your selection keeps the stroke out beyond its edge: Select > Deselect (Ctrl+D) drops it."};
  if (!PaperInSight(app))
    return {LessonHintKind::kFindPaper,
            "The paper is out of sight, so a stroke lands nowhere: View > Fit Canvas (0) brings it back."};
  return {};
}

// The tool is the only thing checked: the marquee, the lasso and the wand each pass.
LessonHint SelectionHint(const AppState& app) {
  const Tool tool = app.requests.tool.activeTool;
  if (tool == Tool::kMarquee || tool == Tool::kLasso || tool == Tool::kWand) return {};
  return {LessonHintKind::kPickSelectTool, std::string("The ") + ToolInfoFor(std::int32_t(tool)).displayName +
                                               " tool is in hand and selects nothing: pick the Marquee (M) first."};
}

// Either a block of sheet cells or a selection is enough. The block needs extent in both
// directions: equal ends in layers or in frames mean there is none.
LessonHint ClipHint(const AppState& app) {
  const SheetBlock& b = app.requests.timeline.sheetBlock;
  if ((b.layer1 > b.layer0 && b.frame1 > b.frame0) || app.requests.select.hasSelection) return {};
  return {LessonHintKind::kSelectFirst,
          "Nothing is selected to copy: hold Shift and drag across cells of the dope sheet first."};
}

}  // namespace

// Words without a helper get no hint. framesStepped matters only to "frame"; the other helpers
// judge by the state alone.
LessonHint LessonStepHint(const AppState& app, std::string_view until, std::int32_t framesStepped) {
  const std::string_view word = LessonStepWord(until);
  if (word == "frame") return FrameHint(app, until, framesStepped);
  if (word == "stroke") return StrokeHint(app);
  if (word == "selection") return SelectionHint(app);
  if (word == "clip") return ClipHint(app);
  return {};
}

}  // namespace velmo
