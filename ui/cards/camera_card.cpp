// The camera card: the camera of the cut under the playhead. It shows the status the camera-key
// action filled and writes the edited rectangle, ease and key requests back for that action.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor/camera_key_edits.h"
#include "ui/cards/card_widgets.h"
#include "ui/cards/cards.h"
#include "ui/dock_settings.h"
#include "ui/theme.h"
#include "ui/ui_rect_registry.h"
#include "ui/widgets.h"

namespace velmo {
namespace {

struct CameraCardState {
  bool lockAspect = true;
  float aspect = 0.0f;
  FloatRect began;  // the camera, fractions and all, when the field in hand was taken hold of
};
CameraCardState g_camera;

constexpr const char* kFieldFormat = "%.0f";

float FieldValue(const FloatRect& r, CameraField field) {
  switch (field) {
    case CameraField::kX: return r.x;
    case CameraField::kY: return r.y;
    case CameraField::kWidth: return r.width;
    case CameraField::kHeight: return r.height;
    case CameraField::kNone: break;
  }
  return 0.0f;
}

// Whether two values read the same in a field: the drag rounds to what the field shows, so a
// camera at 1170.3 dragged away and back comes home as 1170.
bool ShownAlike(float a, float b) {
  char ta[48], tb[48];
  std::snprintf(ta, sizeof ta, kFieldFormat, double(a));
  std::snprintf(tb, sizeof tb, kFieldFormat, double(b));
  return std::string(ta) == tb;
}

// Publishes the last item's rectangle under a name scripts and lessons can find.
void PublishItem(const char* name) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  RegisterUiRect(name, {a.x, a.y}, {b.x, b.y});
}

}  // namespace

void DrawCameraCard(AppState& app) {
  CameraPanel& cam = app.requests.camera;
  const float w = ImGui::GetContentRegionAvail().x;
  const float hw = (w - 4) / 2;
  bool frame = IsCameraFrameShown();
  if (ImGui::Checkbox("Show frame on canvas", &frame)) SetCameraFrameShown(frame);
  if (ImGui::IsItemHovered())
    Tooltip("Rule the crop over the paper whatever tool you're holding. Pick up the Camera tool to grab it.");
  ImGui::Dummy(ImVec2(w, 2));

  FloatRect r = cam.cameraRect;
  bool changed = false, held = false, finished = false;
  CameraField field = CameraField::kNone;
  auto Field = [&](const char* label, float& v, CameraField which) {
    ImGui::SetNextItemWidth(std::max(10.0f, hw - 18));
    if (DrawDragField(label, v, kFieldFormat)) {
      changed = true;
      field = which;
    }
    if (ImGui::IsItemActivated()) g_camera.began = cam.cameraRect;
    if (ImGui::IsItemActivated() && (which == CameraField::kWidth || which == CameraField::kHeight))
      g_camera.aspect = cam.cameraRect.height > 0.0f ? cam.cameraRect.width / cam.cameraRect.height : 0.0f;
    if (ImGui::IsItemActive()) {
      held = true;
      if (which == CameraField::kWidth || which == CameraField::kHeight) field = changed ? field : which;
    }
    if (ImGui::IsItemDeactivatedAfterEdit()) {
      finished = true;
      if (field == CameraField::kNone) field = which;
    }
  };
  // Two columns of half the row: each field leaves 18 px of its column for its label.
  const float column = ImGui::GetCursorPosX() + hw + 4;
  Field("X##camx", r.x, CameraField::kX);
  PublishItem("camera.x");
  ImGui::SameLine(column);
  Field("Y##camy", r.y, CameraField::kY);
  PublishItem("camera.y");
  Field("W##camw", r.width, CameraField::kWidth);
  PublishItem("camera.w");
  ImGui::SameLine(column);
  Field("H##camh", r.height, CameraField::kHeight);
  PublishItem("camera.h");
  ImGui::Checkbox("Lock aspect", &g_camera.lockAspect);
  if (ImGui::IsItemHovered())
    Tooltip("Keep the frame's shape while you resize it. Open it only to set what shape the film is - two keys with "
            "different shapes squash the export between them.");
  if (changed) {
    // Back on the value it began from, the field gives back the camera it began from (and with the
    // lock, the other side too), so a drag that ends where it began keys nothing.
    cam.cameraRect = ShownAlike(FieldValue(r, field), FieldValue(g_camera.began, field))
                         ? g_camera.began
                         : LockedCameraRect(r, g_camera.lockAspect, g_camera.aspect, field);
    cam.cameraRectEdit = CameraEdit::kLive;
  }
  if (held) cam.cameraRectEdit = CameraEdit::kLive;
  if (finished) cam.cameraRectEdit = CameraEdit::kCommit;

  // Key row.
  const bool anyKey = cam.cameraKeyCount > 0;
  char status[64];
  if (cam.cameraKeyCount == 0)
    std::snprintf(status, sizeof status, "no keys in this cut");
  else if (cam.cameraKeyIndex < 0)
    std::snprintf(status, sizeof status, "between keys \xC2\xB7 %d in this cut", int(cam.cameraKeyCount));
  else
    std::snprintf(status, sizeof status, "key %d of %d", int(cam.cameraKeyIndex + 1), int(cam.cameraKeyCount));
  if (!anyKey) ImGui::BeginDisabled();
  if (ImGui::Button("<##camprev", ImVec2(22, 0))) cam.cameraJump = -1;
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) Tooltip("Jump to the camera key before the playhead");
  ImGui::SameLine(0, 4);
  if (ImGui::Button(">##camnext", ImVec2(22, 0))) cam.cameraJump = 1;
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) Tooltip("Jump to the camera key after the playhead");
  if (!anyKey) ImGui::EndDisabled();
  ImGui::SameLine(0, 6);
  // Beside the jump buttons when it fits there, else under them, wrapped in a narrow column:
  // the status says where the playhead stands, so none of it is cut.
  if (ImGui::CalcTextSize(status).x > ImGui::GetContentRegionAvail().x) ImGui::NewLine();
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(status);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  RegisterUiRect(kCameraKeyStatusRect, {ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                 {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y});

  ImGui::BeginDisabled(cam.cameraHasKey);
  if (ImGui::Button("Set Key", ImVec2(hw, 0))) cam.cameraKeyRequest = CameraKeyAction::kSet;
  PublishItem("camera.setKey");
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) Tooltip("Pin the camera where it is on this frame");
  ImGui::EndDisabled();
  ImGui::SameLine(0, 4);
  ImGui::BeginDisabled(!cam.cameraHasKey);
  if (ImGui::Button("Delete Key", ImVec2(hw, 0))) cam.cameraKeyRequest = CameraKeyAction::kDelete;
  PublishItem("camera.deleteKey");
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) Tooltip("Take the key on this frame off the track");
  ImGui::EndDisabled();
  ImGui::Dummy(ImVec2(w, 4));

  // Ease of the span the playhead is in.
  if (cam.cameraSegment < 0)
    ImGui::TextDisabled("EASE \xC2\xB7 no move from here");
  else if (cam.cameraSegment == cam.cameraKeyIndex)
    ImGui::TextDisabled("EASE \xC2\xB7 leaving key %d", int(cam.cameraSegment + 1));
  else
    ImGui::TextDisabled("EASE \xC2\xB7 from key %d", int(cam.cameraSegment + 1));
  bool easeHeld = false, easeDone = false;
  std::int32_t mode = cam.segmentEase;
  float strength = cam.segmentStrength;
  if (DrawEaseSelector("cam", mode, strength, cam.cameraSegment >= 0, &easeHeld, &easeDone)) {
    cam.segmentEase = mode;
    cam.segmentStrength = strength;
    cam.segmentEaseEdit = CameraEdit::kLive;
  }
  if (easeHeld) cam.segmentEaseEdit = CameraEdit::kLive;
  if (easeDone) cam.segmentEaseEdit = CameraEdit::kCommit;
  ImGui::Dummy(ImVec2(w, 4));
  if (ImGui::Button("Reset Camera", ImVec2(w, 0))) cam.cameraKeyRequest = CameraKeyAction::kReset;
  PublishItem("camera.reset");
  if (ImGui::IsItemHovered()) Tooltip("Throw this cut's camera keys away and sit back on the sheet's frame");
}

void DrawCardBody(AppState& app, std::int32_t card) {
  switch (card) {
    case kCardColor: DrawColorCard(app); break;
    case kCardPalette: DrawPaletteCard(app); break;
    case kCardValues: DrawValuesCard(app); break;
    case kCardTools: DrawToolsCard(app); break;
    case kCardBrush: DrawBrushCard(app); break;
    case kCardScenes: DrawScenesCard(app); break;
    case kCardCamera: DrawCameraCard(app); break;
    default: break;
  }
}

}  // namespace velmo
