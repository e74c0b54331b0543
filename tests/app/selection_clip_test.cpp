// A selection limits where painting lands: every brush, the eraser (tool or pen end) and the ruled
// line, driven as pointer events through the canvas input, change nothing outside the selection,
// in the live canvas or in the cel, pixels and swatch ids alike; what showed while the pen was
// down is what lands; and a recolour of the ink's swatch reaches all of the stroke.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas_composite.h"
#include "app/stroke_input.h"
#include "app/tool_input.h"
#include "editor/palette_edits.h"
#include "editor/selection_actions.h"
#include "editor/stock_lessons.h"
#include "model/cut.h"
#include "model/layer.h"
#include "model/palette.h"
#include "paint/compositor.h"

namespace velmo {
namespace selection_clip {  // named: the test files of a folder are compiled together
namespace {

constexpr std::int32_t kW = 64, kH = 48;
constexpr std::uint32_t kRed = 0xFF2020F0u;  // the swatch's ink before the recolour (0xAABBGGRR)
const StrokeInputArea kWindow{0.0f, 0.0f, float(kW), float(kH), false};

// A 64 x 48 film with one cel layer and a red swatch that the pen paints with; `inked` lays
// stripes of the swatch's ink across the frame for the eraser and the mixing brushes to work on.
std::unique_ptr<AppState> ClipApp(bool inked) {
  auto app = std::make_unique<AppState>();
  Document doc(kW, kH);
  doc.AddLayer("ink");
  doc.AddCut("01", 4, 0);
  doc.RecountFrames();
  const std::uint32_t red = doc.palette.Add("red", kRed, 0);
  if (inked) {
    Cel* cel = doc.NewCel("A1");
    EXPECT_EQ(cel->indexPlane.Allocate(kW, kH), kOk);
    for (std::int32_t y = 16; y < 32; ++y)
      for (std::int32_t x = 0; x < kW; ++x) {
        if ((x / 3) % 2 == 1) continue;  // 3 px of ink, 3 px of paper
        cel->raster.SetPixel(x, y, kRed);
        cel->indexPlane.StoredRow(y)[x] = StoredSwatch(std::uint16_t(red));
      }
    doc.CutAt(0)->Track(0)->Expose(0, cel->id);
  }
  app->editor.AdoptDoc(std::move(doc));
  for (BrushPreset* p : {&app->pen, &app->eraser}) {
    p->radius = 4.0f;
    p->stabilizer = 0;  // nothing trails the pen: at rest, what shows is all there is
  }
  app->pen.color = BrushColorFromRgba(kRed);
  return app;
}

// A marquee from (20, 10) to (44, 38); feathered, its edge is soft over a few pixels.
void Select(AppState& app, bool feathered) {
  SelectionMask& sel = app.requests.select.selection;
  sel.Resize(kW, kH);
  std::vector<std::uint8_t> shape;
  SelectionMask::FillRect(shape, kW, kH, 20.0f, 10.0f, 44.0f, 38.0f);
  sel.Combine(shape.data(), kW, kH, kCombineReplace);
  sel.RecomputeBounds();
  if (feathered) sel.Feather(4.0f);
  RefreshSelection(app);
  ASSERT_TRUE(sel.HasSelection());
}

PointerEvent At(PointerKind kind, float x, float y, double t, bool eraserEnd) {
  PointerEvent e;
  e.kind = kind;
  e.source = PointerSource::kPen;
  e.x = x;
  e.y = y;
  e.pressure = 0.8f;
  e.time = t;
  e.eraser = eraserEnd;
  return e;
}

// From (6, 24) to (58, 24), in, across and out of the marquee, the pen resting at the end.
std::vector<PointerEvent> Across(bool eraserEnd) {
  std::vector<PointerEvent> events{At(PointerKind::kDown, 6, 24, 0.0, eraserEnd)};
  for (int i = 1; i <= 26; ++i) events.push_back(At(PointerKind::kMove, 6.0f + 2.0f * i, 24, 0.01 * i, eraserEnd));
  events.push_back(At(PointerKind::kMove, 58, 24, 0.3, eraserEnd));
  events.push_back(At(PointerKind::kUp, 58, 24, 0.31, eraserEnd));
  return events;
}

const Cel* TheCel(const AppState& app) {
  const ExposureTrack* track = app.editor.document.CutAt(0)->Track(0);
  const std::int32_t id = track ? track->At(0) : -1;
  return id < 0 ? nullptr : app.editor.document.CelById(std::uint32_t(id));
}

std::uint16_t SwatchAt(const Cel* cel, std::int32_t x, std::int32_t y) {
  return cel == nullptr || !cel->indexPlane.HasStorage() ? kNoSwatch : cel->indexPlane.Get(x, y);
}

// The pixels outside the selection that differ between two pictures, as "x,y" (the first few).
std::string ChangedOutside(const SelectionMask& sel, const Image& a, const Image& b) {
  std::string out;
  int n = 0;
  for (std::int32_t y = 0; y < kH; ++y)
    for (std::int32_t x = 0; x < kW; ++x)
      if (sel.Get(x, y) == 0 && a.GetPixel(x, y) != b.GetPixel(x, y) && n++ < 4)
        out += std::to_string(x) + "," + std::to_string(y) + " ";
  return out;
}

struct PaintCase {
  const char* name;
  Tool tool;
  std::int32_t mode;   // the pen's brush mode
  bool eraserEnd;      // the pen turned round
  bool inked;          // the band of swatch ink under the stroke
  bool feathered;
  bool exact;          // the live canvas at rest is the commit, pixel for pixel
  bool swatchInk;      // what is left of the stroke is the swatch's ink
};

const PaintCase kPaintCases[] = {
    {"brush", Tool::kBrush, kBrushPen, false, false, false, true, true},
    {"brush, feathered marquee", Tool::kBrush, kBrushPen, false, false, true, true, true},
    {"eraser tool", Tool::kEraser, kBrushPen, false, true, false, true, true},
    {"eraser tool, feathered marquee", Tool::kEraser, kBrushPen, false, true, true, true, true},
    {"the pen's eraser end", Tool::kBrush, kBrushPen, true, true, false, true, true},
    {"ruled line", Tool::kLine, kBrushPen, false, false, false, true, true},
    {"ruled line, feathered marquee", Tool::kLine, kBrushPen, false, false, true, true, true},
    {"marker", Tool::kBrush, kBrushMarker, false, true, false, false, false},
    {"airbrush", Tool::kBrush, kBrushAirbrush, false, false, false, false, false},
    {"smudge", Tool::kBrush, kBrushSmudge, false, true, false, false, false},
};

TEST(SelectionClip, AStrokeAcrossASelectionLandsOnlyInsideItAsItShowedAndRecoloursWhole) {
  for (const PaintCase& c : kPaintCases) {
    SCOPED_TRACE(c.name);
    auto app = ClipApp(c.inked);
    app->requests.tool.activeTool = c.tool;
    app->pen.mode = c.mode;
    Select(*app, c.feathered);
    const SelectionMask& sel = app->requests.select.selection;
    const Cel* old = TheCel(*app);
    const Image before = old ? old->raster : Image(kW, kH);
    std::vector<std::uint16_t> idsBefore(std::size_t(kW * kH));
    for (std::int32_t i = 0; i < kW * kH; ++i) idsBefore[std::size_t(i)] = SwatchAt(old, i % kW, i / kW);

    CompositeMemory memory;
    static_cast<void>(CompositeCanvas(*app, memory, nullptr));
    const std::vector<PointerEvent> events = Across(c.eraserEnd);
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      HandleStrokeSamples(*app, events[i], kWindow);
      static_cast<void>(CompositeCanvas(*app, memory, nullptr));
      const std::string changed = ChangedOutside(sel, before, app->canvas);
      EXPECT_EQ(changed, "") << "the live canvas after event " << i;
      if (!changed.empty()) break;
    }
    const Image shown = app->canvas;
    HandleStrokeSamples(*app, events.back(), kWindow);
    const Cel* cel = TheCel(*app);
    if (c.exact) {
      EXPECT_NE(shown.pixels, before.pixels) << "the stroke shows inside the selection";
      ASSERT_EQ(app->editor.history.Count(), 1);
      ASSERT_NE(cel, nullptr);
    }
    if (cel == nullptr) continue;  // a mixing brush that changed nothing keeps no cel
    EXPECT_EQ(ChangedOutside(sel, before, cel->raster), "") << "the cel";
    for (std::int32_t y = 0; y < kH; ++y) {
      for (std::int32_t x = 0; x < kW; ++x) {
        if (sel.Get(x, y) != 0 || SwatchAt(cel, x, y) == idsBefore[std::size_t(y * kW + x)]) continue;
        ADD_FAILURE() << "the swatch id at " << x << "," << y << " outside the selection changed";
        y = kH;
        break;
      }
    }
    if (c.exact) {
      EXPECT_EQ(shown.pixels, cel->raster.pixels) << "what showed under the pen is what landed";
    }

    if (!c.swatchInk) continue;
    // Recoloured green, no pixel of the ink is left red: one stroke, one colour.
    const std::int32_t swatch = FindSwatchByColor(app->editor.document.palette, kRed, -1);
    ASSERT_GE(swatch, 0);
    ASSERT_TRUE(RecolourSwatch(app->editor, std::uint32_t(swatch), BrushColor{0, 200, 0, 255}));
    Image frame;
    ASSERT_EQ(RenderFrame(app->editor.document, 0, frame), kOk);
    std::int32_t red = 0;
    for (std::int32_t y = 0; y < kH; ++y)
      for (std::int32_t x = 0; x < kW; ++x) red += (frame.GetPixel(x, y) & 0xFFu) > 2;
    EXPECT_EQ(red, 0) << "pixels still red after the recolour";
  }
}

// Whatever tool and brush is in hand, a drag across the selection changes no pixel and no swatch
// id outside it: a new way of painting that went round the selection would show up here.
TEST(SelectionClip, NoToolOrBrushChangesAnythingOutsideTheSelection) {
  for (std::int32_t t = 0; t < kToolCount; ++t) {
    for (const std::int32_t mode : {kBrushPen, kBrushMarker, kBrushEraser, kBrushAirbrush, kBrushSmudge}) {
      for (const bool inked : {false, true}) {
        SCOPED_TRACE("tool " + std::to_string(t) + ", mode " + std::to_string(mode) + (inked ? ", inked" : ""));
        auto app = ClipApp(inked);
        app->requests.tool.activeTool = Tool(t);
        app->pen.mode = mode;
        Select(*app, false);
        const SelectionMask kept = app->requests.select.selection;  // a selection tool may change it
        const Cel* old = TheCel(*app);
        const Image before = old ? old->raster : Image(kW, kH);
        const std::uint16_t idBefore = SwatchAt(old, 8, 24);
        for (const PointerEvent& e : Across(false)) HandleStrokeSamples(*app, e, kWindow);
        const Cel* cel = TheCel(*app);
        if (cel == nullptr) continue;
        EXPECT_EQ(ChangedOutside(kept, before, cel->raster), "");
        EXPECT_EQ(SwatchAt(cel, 8, 24), idBefore);
        EXPECT_EQ(SwatchAt(cel, 56, 24), idBefore);
      }
    }
  }
}

// A stroke or line wholly outside the selection changes nothing: on an empty frame no step and
// no cel; on a drawing no step and no swatch-id plane it did not have (which no undo would take
// back again).
TEST(SelectionClip, AStrokeWhollyOutsideTheSelectionIsNoEdit) {
  for (const Tool tool : {Tool::kBrush, Tool::kEraser, Tool::kLine}) {
    for (const bool drawing : {false, true}) {
      SCOPED_TRACE(std::to_string(int(tool)) + (drawing ? " over a drawing" : " on an empty frame"));
      auto app = ClipApp(false);
      if (drawing) {  // ink of no swatch's colour: the cel has no plane
        app->requests.tool.activeTool = Tool::kBrush;
        app->pen.color = BrushColor{10, 120, 200, 255};
        for (const PointerEvent& e : Across(false)) HandleStrokeSamples(*app, e, kWindow);
        app->pen.color = BrushColorFromRgba(kRed);
        ASSERT_NE(TheCel(*app), nullptr);
        ASSERT_FALSE(TheCel(*app)->indexPlane.HasStorage());
      }
      app->requests.tool.activeTool = tool;
      const std::int32_t steps = app->editor.history.Count();
      const std::uint64_t changes = app->editor.changeCount;
      Select(*app, false);
      std::vector<PointerEvent> events = Across(false);
      for (PointerEvent& e : events) e.y = 44;  // below the marquee
      for (const PointerEvent& e : events) HandleStrokeSamples(*app, e, kWindow);
      EXPECT_EQ(app->editor.history.Count(), steps);
      EXPECT_EQ(app->editor.changeCount, changes);
      if (drawing) {
        ASSERT_NE(TheCel(*app), nullptr);
        EXPECT_FALSE(TheCel(*app)->indexPlane.HasStorage()) << "a plane no step made";
      } else {
        EXPECT_EQ(TheCel(*app), nullptr);
        EXPECT_EQ(app->editor.document.CelSlotCount(), 0) << "no blank cel is kept";
      }
    }
  }
}

// A selection dropped or inverted while the pen is down does not move the stroke's edge: the
// stroke keeps the selection it began with, live and in the cel.
TEST(SelectionClip, AStrokeKeepsTheSelectionItBeganWith) {
  for (const bool invert : {false, true}) {
    SCOPED_TRACE(invert ? "inverted" : "dropped");
    auto app = ClipApp(false);
    app->requests.tool.activeTool = Tool::kBrush;
    Select(*app, false);
    const SelectionMask began = app->requests.select.selection;
    CompositeMemory memory;
    const std::vector<PointerEvent> events = Across(false);
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      HandleStrokeSamples(*app, events[i], kWindow);
      if (i == 10) {
        (invert ? app->requests.select.invertRequested : app->requests.select.deselectRequested) = true;
        ProcessSelectionRequests(*app);
      }
      static_cast<void>(CompositeCanvas(*app, memory, nullptr));
    }
    const Image shown = app->canvas;
    HandleStrokeSamples(*app, events.back(), kWindow);
    const Cel* cel = TheCel(*app);
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(ChangedOutside(began, Image(kW, kH), cel->raster), "");
    EXPECT_EQ(shown.pixels, cel->raster.pixels);
  }
}

// A ruled line shows in the canvas while it is dragged, laid exactly as the release lays it and
// on an empty frame too; a drag given up leaves the canvas as the film is.
TEST(SelectionClip, TheRuledLineShowsWhereItWillLandAndGoesWhenAbandoned) {
  auto app = ClipApp(false);
  app->requests.tool.activeTool = Tool::kLine;
  Select(*app, false);
  CompositeMemory memory;
  static_cast<void>(CompositeCanvas(*app, memory, nullptr));
  HandleStrokeSamples(*app, At(PointerKind::kDown, 6, 24, 0.0, false), kWindow);
  HandleStrokeSamples(*app, At(PointerKind::kMove, 58, 24, 0.1, false), kWindow);
  static_cast<void>(CompositeCanvas(*app, memory, nullptr));
  EXPECT_NE(app->canvas.GetPixel(30, 24) >> 24, 0u) << "the line shows inside the selection";
  EXPECT_EQ(app->canvas.GetPixel(10, 24) >> 24, 0u) << "and not outside it";
  EXPECT_EQ(app->editor.history.Count(), 0);
  EXPECT_EQ(TheCel(*app), nullptr) << "no cel is made until the release";
  HandleStrokeSamples(*app, At(PointerKind::kCancel, 58, 24, 0.2, false), kWindow);
  static_cast<void>(CompositeCanvas(*app, memory, nullptr));
  EXPECT_EQ(app->canvas.GetPixel(30, 24) >> 24, 0u) << "a cancelled line leaves nothing behind";
  EXPECT_EQ(app->editor.history.Count(), 0);
}

// On a linework layer the selection does not cut lines: the stroke is kept whole, and the
// notice by the pen says so.
TEST(SelectionClip, OnLineworkTheLineIsKeptWholeAndTheNoticeSaysSo) {
  for (const Tool tool : {Tool::kBrush, Tool::kLine}) {
    SCOPED_TRACE(int(tool));
    auto app = ClipApp(false);
    app->editor.document.LayerAt(0)->kind = kLayerLinework;
    app->requests.tool.activeTool = tool;
    Select(*app, false);
    for (const PointerEvent& e : Across(false)) HandleStrokeSamples(*app, e, kWindow);
    const Cel* cel = TheCel(*app);
    ASSERT_NE(cel, nullptr);
    ASSERT_EQ(cel->strokes.size(), 1u);
    EXPECT_NE(cel->raster.GetPixel(8, 24) >> 24, 0u) << "the line runs on outside the selection";
    EXPECT_EQ(app->requests.stroke.noticeIcon, LayerNoticeIcon::kLineworkSelection);
    EXPECT_LT(app->requests.stroke.noticeAge, kLayerNoticeSeconds);
  }
  auto plain = ClipApp(false);
  plain->editor.document.LayerAt(0)->kind = kLayerLinework;
  plain->requests.tool.activeTool = Tool::kBrush;
  for (const PointerEvent& e : Across(false)) HandleStrokeSamples(*plain, e, kWindow);
  EXPECT_EQ(plain->requests.stroke.noticeAge, kLayerNoticeSeconds) << "without a selection there is nothing to say";
}

// The status line says what the selection does to painting on the active layer.
TEST(SelectionClip, TheStatusLineSaysWhatTheSelectionLimits) {
  auto app = ClipApp(false);
  EXPECT_EQ(SelectionPaintNote(*app), nullptr) << "nothing selected, nothing to say";
  Select(*app, false);
  EXPECT_STREQ(SelectionPaintNote(*app), "Painting stays in the selection");
  app->editor.document.LayerAt(0)->kind = kLayerLinework;
  EXPECT_STREQ(SelectionPaintNote(*app), "Selection doesn't limit linework");
}

// The lesson that teaches the marquee tells what painting does with it, linework included.
TEST(SelectionClip, TheMarqueeLessonSaysWhatTheSelectionLimits) {
  bool found = false;
  for (const StockLesson& lesson : StockLessons()) {
    const std::string text(lesson.text);
    const std::size_t at = text.find("Drag a rectangle on the canvas.");
    if (at == std::string::npos) continue;
    found = true;
    const std::string step = text.substr(at, text.find('\n', at) - at);
    EXPECT_NE(step.find("inside the selection"), std::string::npos) << step;
    EXPECT_NE(step.find("linework"), std::string::npos) << step;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace selection_clip
}  // namespace velmo
