// The chrome as it stands until the full strips arrive: the menu bar with the File, Edit and
// View commands that exist, the canvas hole below it, a status line, and the unsaved-changes
// question. Everything here sets request fields; the frame's actions do the work.
#include "ui/chrome.h"

#include <imgui.h>

#include <cstdio>

namespace velmo {
namespace {

constexpr float kStatusHeight = 24.0f;

void DrawMenuBar(AppState& app) {
  ExportSettings& r = app.requests;
  if (!ImGui::BeginMainMenuBar()) return;
  if (ImGui::BeginMenu("File")) {
    if (ImGui::MenuItem("Save", "Ctrl+S")) r.file.saveRequested = true;
    if (ImGui::MenuItem("Save As...", "Ctrl+Shift+S")) r.file.saveAsRequested = true;
    ImGui::Separator();
    if (ImGui::MenuItem("Exit", "Alt+F4")) r.file.quitRequested = true;
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Edit")) {
    if (ImGui::MenuItem("Undo", "Ctrl+Z", false, app.editor.history.Cursor() > 0)) r.film.undoRequested = true;
    if (ImGui::MenuItem("Redo", "Ctrl+Y", false, app.editor.history.Cursor() < app.editor.history.Count()))
      r.film.redoRequested = true;
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("View")) {
    if (ImGui::MenuItem("Fit", "Ctrl+0")) r.view.viewRequest = ViewRequest::kFit;
    if (ImGui::MenuItem("Zoom In", "Ctrl+=")) r.view.viewRequest = ViewRequest::kZoomIn;
    if (ImGui::MenuItem("Zoom Out", "Ctrl+-")) r.view.viewRequest = ViewRequest::kZoomOut;
    ImGui::EndMenu();
  }
  ImGui::EndMainMenuBar();
}

void DispatchShortcuts(AppState& app) {
  ExportSettings& r = app.requests;
  if (ImGui::GetIO().WantTextInput) return;
  const bool ctrl = ImGui::GetIO().KeyCtrl, shift = ImGui::GetIO().KeyShift;
  if (ctrl && ImGui::IsKeyPressed(ImGuiKey_S, false)) (shift ? r.file.saveAsRequested : r.file.saveRequested) = true;
  if (ctrl && !shift && ImGui::IsKeyPressed(ImGuiKey_Z)) r.film.undoRequested = true;
  if (ctrl && (ImGui::IsKeyPressed(ImGuiKey_Y) || (shift && ImGui::IsKeyPressed(ImGuiKey_Z)))) r.film.redoRequested = true;
  if (ctrl && ImGui::IsKeyPressed(ImGuiKey_0, false)) r.view.viewRequest = ViewRequest::kFit;
  if (!ctrl && ImGui::IsKeyPressed(ImGuiKey_B, false)) r.tool.activeTool = Tool::kBrush;
  if (!ctrl && ImGui::IsKeyPressed(ImGuiKey_E, false)) r.tool.activeTool = Tool::kEraser;
}

void DrawStatusLine(const AppState& app, float y, float width) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, y));
  ImGui::SetNextWindowSize(ImVec2(width, kStatusHeight));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 4.0f));
  if (ImGui::Begin("###status", nullptr, flags)) {
    const Document& doc = app.editor.document;
    ImGui::Text("%s  |  frame %d / %d  |  %d x %d  |  %.0f%%  |  %s", app.displayName.c_str(), app.editor.playhead + 1,
                doc.FilmFrameCount(), doc.width, doc.height, double(app.View().zoom) * 100.0,
                app.requests.tool.activeTool == Tool::kEraser ? "eraser" : "brush");
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

void DrawUnsavedQuestion(AppState& app) {
  UnsavedPrompt& prompt = app.requests.unsavedPrompt;
  if (prompt.unsavedPromptOpen && !ImGui::IsPopupOpen("Unsaved Changes###unsaved")) ImGui::OpenPopup("Unsaved Changes###unsaved");
  if (!ImGui::BeginPopupModal("Unsaved Changes###unsaved", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("Save the changes to \"%s\" first?", app.displayName.c_str());
  ImGui::Spacing();
  auto close = [&] {
    prompt.unsavedPromptOpen = false;
    ImGui::CloseCurrentPopup();
  };
  if (ImGui::Button("Save")) {
    prompt.promptSave = true;
    close();
  }
  ImGui::SameLine();
  if (ImGui::Button("Don't Save")) {
    prompt.promptDiscard = true;
    close();
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGuiKey_Escape)) {
    prompt.followUp = SaveFollowUp::kNone;
    close();
  }
  ImGui::EndPopup();
}

}  // namespace

void DrawChrome(FrameContext& ctx) {
  AppState& app = *ctx.app;
  DispatchShortcuts(app);
  DrawMenuBar(app);
  const float menu = ImGui::GetFrameHeight();
  const float w = float(ctx.logicalWidth), h = float(ctx.logicalHeight);
  FloatRect& hole = app.requests.view.canvasRect;
  hole.x = 0.0f;
  hole.y = menu;
  hole.width = w > 0.0f ? w : 0.0f;
  hole.height = h - menu - kStatusHeight > 0.0f ? h - menu - kStatusHeight : 0.0f;
  DrawStatusLine(app, hole.y + hole.height, w);
  DrawUnsavedQuestion(app);
}

}  // namespace velmo
