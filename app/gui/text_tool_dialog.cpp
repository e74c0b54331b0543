#include "app/gui/text_tool_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/gui/escape_route.h"
#include "app/gui/fresh_text_field.h"
#include "app/text_box_place.h"
#include "app/text_stamp.h"
#include "assets/text_font_files.h"
#include "editor/file_jobs.h"

namespace velmo {
namespace {

constexpr float kCrossArm = 7.0f;        // screen pixels
constexpr float kWindowWidthGuess = 280.0f;   // the text box and padding: where the window fits
constexpr float kWindowHeightGuess = 170.0f;  // its title bar, text box, slider and buttons
// Glyphs are rasterised by the interface's font atlas at most this large and scaled from there,
// so a 512 px text at a high zoom neither fills the atlas nor bakes a new size every zoom step.
constexpr float kMaxBakedPreview = 160.0f;
constexpr float kMinBakedPreview = 4.0f;

// The text laid out on screen: glyphs drawn at the anchor at a bakeable size, then every vertex
// taken back to canvas pixels and through the view, so zoom, rotation and mirroring all apply.
void DrawPreview(ImDrawList* dl, const AppState& app, const TextToolState& t) {
  const CanvasView& view = app.View();
  const float size = float(std::clamp(t.size, kTextSizeMin, kTextSizeMax));
  const float baked = std::clamp(size * view.zoom, kMinBakedPreview, kMaxBakedPreview);
  const float toCanvas = size / baked;
  const ViewPoint origin = view.CanvasToScreen({t.anchor.x, t.anchor.y});
  const int first = dl->VtxBuffer.Size;
  // No culling against the clip rect at the baked size: the scaled text may reach it when the
  // baked one does not. The draw list's own clip still holds.
  const ImVec4 everywhere(-1e7f, -1e7f, 1e7f, 1e7f);
  dl->AddText(ImGui::GetFont(), baked, {origin.x, origin.y}, IM_COL32(t.color.r, t.color.g, t.color.b, 255),
              t.text.c_str(), nullptr, 0.0f, &everywhere);
  for (int i = first; i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    const ViewPoint p = view.CanvasToScreen(
        {t.anchor.x + (v.pos.x - origin.x) * toCanvas, t.anchor.y + (v.pos.y - origin.y) * toCanvas});
    v.pos = {p.x, p.y};
  }
}

void DrawAnchorCross(ImDrawList* dl, ImVec2 a) {
  const ImU32 colours[2] = {IM_COL32(16, 16, 16, 200), IM_COL32(255, 255, 255, 235)};
  const float widths[2] = {3.0f, 1.0f};
  for (int i = 0; i < 2; ++i) {
    dl->AddLine({a.x - kCrossArm, a.y}, {a.x + kCrossArm, a.y}, colours[i], widths[i]);
    dl->AddLine({a.x, a.y - kCrossArm}, {a.x, a.y + kCrossArm}, colours[i], widths[i]);
  }
}

ImVec2 g_boxSize{0.0f, 0.0f};  // the box as last drawn

void ItemRect(ImVec2& min, ImVec2& max) {
  min = ImGui::GetItemRectMin();
  max = ImGui::GetItemRectMax();
}

}  // namespace

void TextToolDialog(AppState& app, TextToolDialogItems* items) {
  TextToolDialogItems drawn;
  TextToolState& t = app.requests.textTool;
  if (!t.placing || app.requests.tool.activeTool != Tool::kText) {
    t.box = t.boxButtons = FloatRect{};
    if (items) *items = drawn;
    return;
  }
  // Esc closes the box as Cancel does, also while its own field has the keys, unless something in
  // front of it took the press (app/gui/escape_route.h).
  if (EscapeGoesTo(app, EscapeTaker::kTextBox, false)) {
    // Before the field is drawn, so the field does not take the press back to its text as it was.
    CancelText(app);
    t.box = t.boxButtons = FloatRect{};
    if (items) *items = drawn;
    return;
  }
  t.color = app.pen.color;
  t.color.a = 255;

  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const FloatRect& hole = app.requests.view.canvasRect;
  dl->PushClipRect({hole.x, hole.y}, {hole.x + hole.width, hole.y + hole.height}, false);
  DrawPreview(dl, app, t);
  const ViewPoint anchor = app.View().CanvasToScreen({t.anchor.x, t.anchor.y});
  DrawAnchorCross(dl, {anchor.x, anchor.y});
  dl->PopClipRect();

  // Beside the anchor and clear of the lesson card (app/text_box_place.h), at the size the box
  // had when last drawn: its content never changes size while it is open.
  TextBoxInputs place;
  place.anchorX = anchor.x;
  place.anchorY = anchor.y;
  place.width = g_boxSize.x > 0.0f ? g_boxSize.x : kWindowWidthGuess;
  place.height = g_boxSize.y > 0.0f ? g_boxSize.y : kWindowHeightGuess;
  place.windowWidth = ImGui::GetIO().DisplaySize.x;
  place.windowHeight = ImGui::GetIO().DisplaySize.y;
  place.top = ImGui::GetMainViewport()->WorkPos.y;
  place.card = app.requests.lesson.card;
  const FloatRect at = PlaceTextBox(place);
  ImGui::SetNextWindowPos({at.x, at.y}, ImGuiCond_Always);
  bool open = true;
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin(kTextBoxWindowName, &open, flags)) {
    drawn.shown = true;
    std::array<char, kTextToolBytes> buffer{};
    t.text.copy(buffer.data(), buffer.size() - 1);
    if (ImGui::IsWindowAppearing()) {
      ForgetIdleTextEdit();
      ImGui::SetKeyboardFocusHere();
    }
    if (ImGui::InputTextMultiline(kTextBoxFieldLabel, buffer.data(), buffer.size(), ImVec2(250.0f, 76.0f)))
      t.text = buffer.data();
    ItemRect(drawn.textMin, drawn.textMax);
    float size = float(t.size);
    if (ImGui::SliderFloat("Size", &size, float(kTextSizeMin), float(kTextSizeMax), "%.0f px",
                           ImGuiSliderFlags_AlwaysClamp))
      t.size = std::clamp(std::int32_t(std::lround(size)), kTextSizeMin, kTextSizeMax);
    const bool fontFound = SharedTextFont() != nullptr;  // looked for once, on the first opening
    if (!fontFound) ImGui::TextDisabled("No font was found: text cannot be placed.");
    // A save or export reading the film would see the cel change under it: the text waits.
    ImGui::BeginDisabled(t.text.empty() || !fontFound || FilmBusy(app));
    const bool place = ImGui::Button("Place");
    ImGui::EndDisabled();
    ItemRect(drawn.placeMin, drawn.placeMax);
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    ItemRect(drawn.cancelMin, drawn.cancelMax);
    const ImVec2 boxAt = ImGui::GetWindowPos(), boxSize = ImGui::GetWindowSize();
    g_boxSize = boxSize;
    t.box = FloatRect{boxAt.x, boxAt.y, boxSize.x, boxSize.y};
    t.boxButtons = FloatRect{drawn.placeMin.x, drawn.placeMin.y, drawn.cancelMax.x - drawn.placeMin.x,
                             drawn.cancelMax.y - drawn.placeMin.y};
    if (place)
      PlaceText(app);
    else if (cancel)
      CancelText(app);
  }
  ImGui::End();
  if (!open) CancelText(app);
  if (!t.placing) t.box = t.boxButtons = FloatRect{};
  if (items) *items = drawn;
}

}  // namespace velmo
