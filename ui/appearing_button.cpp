#include "ui/appearing_button.h"

#include <imgui_internal.h>

#include <cmath>

namespace velmo {
namespace {

// The keys of a button's arming in its window's state storage, so it lives and dies with the
// interface context.
struct Keys {
  ImGuiID frame, meaning, armed, ignored, minX, minY, maxX, maxY, anchorX, anchorY;
  explicit Keys(ImGuiID id)
      : frame(ImHashStr("##arm.frame", 0, id)), meaning(ImHashStr("##arm.meaning", 0, id)),
        armed(ImHashStr("##arm.armed", 0, id)), ignored(ImHashStr("##arm.ignored", 0, id)),
        minX(ImHashStr("##arm.minX", 0, id)), minY(ImHashStr("##arm.minY", 0, id)),
        maxX(ImHashStr("##arm.maxX", 0, id)), maxY(ImHashStr("##arm.maxY", 0, id)),
        anchorX(ImHashStr("##arm.anchorX", 0, id)), anchorY(ImHashStr("##arm.anchorY", 0, id)) {}
};

bool Near(ImVec2 a, ImVec2 b, float reach) { return ImLengthSqr(ImVec2(a.x - b.x, a.y - b.y)) <= reach * reach; }

}  // namespace

bool AppearingButton(const char* label, ImVec2 size, std::uint32_t meaning) {
  bool clicked = ImGui::Button(label, size);
  const ImGuiIO& io = ImGui::GetIO();
  ImGuiStorage& store = *ImGui::GetStateStorage();
  const Keys k(ImGui::GetItemID());
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  const int frame = ImGui::GetFrameCount();
  const bool moved = std::fabs(store.GetFloat(k.minX, -1e9f) - min.x) > 0.5f ||
                     std::fabs(store.GetFloat(k.minY, -1e9f) - min.y) > 0.5f ||
                     std::fabs(store.GetFloat(k.maxX, -1e9f) - max.x) > 0.5f ||
                     std::fabs(store.GetFloat(k.maxY, -1e9f) - max.y) > 0.5f;
  const bool appeared = store.GetInt(k.frame, -2) != frame - 1 || moved ||
                        std::uint32_t(store.GetInt(k.meaning, 0)) != meaning;
  const float reach = io.MouseDoubleClickMaxDist;
  bool armed = store.GetBool(k.armed, true), ignored = store.GetBool(k.ignored, false);
  ImVec2 anchor(store.GetFloat(k.anchorX, 0.0f), store.GetFloat(k.anchorY, 0.0f));
  if (appeared) {
    // Under the pointer, which has not left the spot of its last press: the next press there
    // may be the second half of a double click made on what stood here before.
    const bool under = ImRect(min, max).Contains(io.MousePos);
    armed = !(under && ImGui::IsMousePosValid(&io.MousePos) && Near(io.MousePos, io.MouseClickedPos[0], reach));
    ignored = false;
    anchor = io.MousePos;
  }
  if (!armed && !Near(io.MousePos, anchor, reach)) armed = true;  // aimed at anew
  if (ImGui::IsItemActivated()) ignored = !armed;
  if (ignored && clicked) clicked = false;
  if (ImGui::IsItemDeactivated() && ignored) {
    ignored = false;
    armed = true;  // that double click is used up
  }
  store.SetInt(k.frame, frame);
  store.SetInt(k.meaning, int(meaning));
  store.SetBool(k.armed, armed);
  store.SetBool(k.ignored, ignored);
  store.SetFloat(k.minX, min.x);
  store.SetFloat(k.minY, min.y);
  store.SetFloat(k.maxX, max.x);
  store.SetFloat(k.maxY, max.y);
  store.SetFloat(k.anchorX, anchor.x);
  store.SetFloat(k.anchorY, anchor.y);
  return clicked;
}

}  // namespace velmo
