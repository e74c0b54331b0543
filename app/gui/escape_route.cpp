#include "app/gui/escape_route.h"

#include <imgui_internal.h>

#include "editor/lesson_runner.h"

namespace velmo {
namespace {

struct RouteState {
  ImGuiContext* context = nullptr;
  EscapeRoute route;
  // Decided without the application (as the frame began): whether a field with the keys is the
  // Text tool's own, or what lies behind every popup, is still to ask.
  bool fieldOpen = false;
  bool behindOpen = false;
  // The taker of the press still held: its repeats go there too, never past it.
  EscapeTaker pressTaker = EscapeTaker::kNone;
  ImGuiID pressPopup = 0;
  bool pressFieldOpen = false;
  bool pressBehindOpen = false;
  // A submenu Esc closed under the pointer would open again at once on the hover of its item in
  // the menu behind: hovering waits until the pointer moves or clicks, as after keyboard moves.
  bool hoverHeld = false;
  ImVec2 heldAt;
};
RouteState& State() {
  static RouteState state;
  return state;
}

bool TextBoxOpen(const AppState& app) {
  return app.requests.textTool.placing && app.requests.tool.activeTool == Tool::kText;
}

bool FloatOpen(const AppState& app) {
  return app.requests.floating.floatActive && app.requests.tool.activeTool == Tool::kTransform;
}

// What stands behind every popup and field, nearest first.
EscapeTaker Behind(const AppState& app) {
  if (TextBoxOpen(app)) return EscapeTaker::kTextBox;
  if (FloatOpen(app)) return EscapeTaker::kFloat;
  if (Runner().lesson >= 0) return EscapeTaker::kLesson;
  return EscapeTaker::kKeys;
}

// The field that has the keys is the Text tool's own text field (drawn at the window's top level).
bool FieldInTextBox(const ImGuiContext& g) {
  const ImGuiWindow* w = ImGui::FindWindowByName(kTextBoxWindowName);
  return w != nullptr && g.ActiveId != 0 && g.ActiveId == ImHashStr(kTextBoxFieldLabel, 0, w->ID);
}

// A fresh press: the thing in front takes it (a popup closes here and now).
void DecidePress(RouteState& s, const AppState* app) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  EscapeRoute& r = s.route;
  if (ImGui::GetIO().WantTextInput) {
    r.taker = EscapeTaker::kTextField;
    if (app == nullptr) s.fieldOpen = true;
    else if (TextBoxOpen(*app) && FieldInTextBox(g)) r.taker = EscapeTaker::kTextBox;
    return;
  }
  if (g.OpenPopupStack.Size > 0) {
    const ImGuiPopupData& top = g.OpenPopupStack.back();
    r.popup = top.PopupId;
    // A popup opened this frame and not drawn yet is left to its owner, as a dialog is.
    const bool modal = top.Window == nullptr || (top.Window->Flags & ImGuiWindowFlags_Modal) != 0;
    r.taker = modal ? EscapeTaker::kDialog : EscapeTaker::kPopup;
    if (modal) return;
    ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
    if (g.OpenPopupStack.Size > 0) {
      s.hoverHeld = true;
      s.heldAt = g.IO.MousePos;
      g.NavHighlightItemUnderNav = true;
    }
    return;
  }
  if (app == nullptr) {
    r.taker = EscapeTaker::kKeys;
    s.behindOpen = true;
    return;
  }
  r.taker = Behind(*app);
}

void Decide(RouteState& s, const AppState* app) {
  s.route = EscapeRoute{};
  s.route.frame = ImGui::GetFrameCount();
  s.fieldOpen = s.behindOpen = false;
  if (!ImGui::IsKeyDown(ImGuiKey_Escape)) {
    s.pressTaker = EscapeTaker::kNone;
    s.pressPopup = 0;
    s.pressFieldOpen = s.pressBehindOpen = false;
  }
  if (!ImGui::IsKeyPressed(ImGuiKey_Escape, true)) return;
  s.route.fresh = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
  if (s.route.fresh) {
    DecidePress(s, app);
    s.pressTaker = s.route.taker;
    s.pressPopup = s.route.popup;
    s.pressFieldOpen = s.fieldOpen;
    s.pressBehindOpen = s.behindOpen;
    return;
  }
  // A repeat of the held key: the same taker, which has already acted on the press.
  s.route.taker = s.pressTaker;
  s.route.popup = s.pressPopup;
  s.fieldOpen = s.pressFieldOpen;
  s.behindOpen = s.pressBehindOpen;
}

// Each frame of the context decides as the frame begins, before anything is drawn; the context's
// end forgets it, so a context made later at the same address starts clean.
void OnNewFrame(ImGuiContext* context, ImGuiContextHook*) {
  RouteState& s = State();
  if (s.context != context) return;
  Decide(s, nullptr);
  if (!s.hoverHeld) return;
  const ImGuiIO& io = context->IO;
  bool clicked = false;
  for (const bool c : io.MouseClicked) clicked = clicked || c;
  if (clicked || io.MousePos.x != s.heldAt.x || io.MousePos.y != s.heldAt.y) s.hoverHeld = false;
  else context->NavHighlightItemUnderNav = true;  // the interface lets it go every frame
}
void OnShutdown(ImGuiContext* context, ImGuiContextHook*) {
  if (State().context == context) State() = RouteState{};
}

const EscapeRoute& Route(const AppState* app) {
  RouteState& s = State();
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (s.context != context) {
    s = RouteState{};
    s.context = context;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_NewFramePost;
    hook.Callback = OnNewFrame;
    ImGui::AddContextHook(context, &hook);
    ImGuiContextHook end;
    end.Type = ImGuiContextHookType_Shutdown;
    end.Callback = OnShutdown;
    ImGui::AddContextHook(context, &end);
  }
  if (s.route.frame != ImGui::GetFrameCount()) Decide(s, app);
  if (app != nullptr && (s.fieldOpen || s.behindOpen)) {
    // Decided before the application was at hand (as the frame began): the rest now.
    if (s.fieldOpen && TextBoxOpen(*app) && FieldInTextBox(*context)) s.route.taker = EscapeTaker::kTextBox;
    if (s.behindOpen) s.route.taker = Behind(*app);
    s.pressTaker = s.route.taker;
    s.fieldOpen = s.behindOpen = s.pressFieldOpen = s.pressBehindOpen = false;
  }
  return s.route;
}

}  // namespace

const EscapeRoute& RouteEscape(const AppState& app) { return Route(&app); }

void RouteEscapeFirst() { static_cast<void>(Route(nullptr)); }

bool EscapeGoesTo(const AppState& app, EscapeTaker taker, bool repeat) {
  const EscapeRoute& r = Route(&app);
  return r.taker == taker && (repeat || r.fresh);
}

bool EscapeGoesToCurrentPopup(bool repeat) {
  const EscapeRoute& r = Route(nullptr);
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (r.taker != EscapeTaker::kDialog || (!repeat && !r.fresh) || g.BeginPopupStack.Size == 0) return false;
  return g.BeginPopupStack.back().PopupId == r.popup;
}

PopupsOpen PopupsOpenNow() {
  PopupsOpen open;
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g == nullptr) return open;
  open.count = g->OpenPopupStack.Size;
  if (open.count > 0) {
    const ImGuiWindow* w = g->OpenPopupStack.back().Window;
    open.modalInFront = w != nullptr && (w->Flags & ImGuiWindowFlags_Modal) != 0;
  }
  return open;
}

const char* EscapeTakerName(EscapeTaker taker) {
  switch (taker) {
    case EscapeTaker::kNone: return "none";
    case EscapeTaker::kTextField: return "text field";
    case EscapeTaker::kPopup: return "popup";
    case EscapeTaker::kDialog: return "dialog";
    case EscapeTaker::kTextBox: return "text box";
    case EscapeTaker::kFloat: return "float";
    case EscapeTaker::kLesson: return "lesson";
    case EscapeTaker::kKeys: return "keys";
  }
  return "none";
}

}  // namespace velmo
