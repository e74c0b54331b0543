// One frame of the editor, in a fixed order:
//   1. window size and scale into the renderer     8. the chrome pass (menus, docks, requests)
//   2. the title                                    9. autosave told about interaction
//   3. interface back ends' new frame              10. canvas navigation, transform box, brush cursor
//   4. one bridge hand step, gesture timers
//   5. the interface frame and the active preset   11. clamped playhead, pending cut and rate
//   6. autosave stood down under input             12. the requested actions
//   7. queued pointer events                       13-14. airbrush deposit, autosave tick
//  16. sound  17-18. editing overlays, thumbnails and the canvas composite  19. upload HUD
//  20. drawing  21. thumbnails released  22. the bridge served  23. bug report
//  24-25. screenshot or present (a frame that changes nothing is neither drawn nor presented;
//          one that changes a little is drawn and presented in those parts alone)
#include "app/gui/run_frame.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/bridge.h"
#include "app/bug_report.h"
#include "app/canvas_composite.h"
#include "app/bridge_commands.h"
#include "app/frame_actions.h"
#include "app/frame_sound.h"
#include "app/gui/canvas_overlays.h"
#include "app/gui/escape_route.h"
#include "app/gui/text_tool_dialog.h"
#include "app/pointer_gestures.h"
#include "app/startup.h"
#include "app/stroke_input.h"
#include "app/thumbnail_cache.h"
#include "app/window_requests.h"
#include "app/upload_hud.h"
#include "editor/write_failure.h"
#include "editor/file_jobs.h"
#include "editor/autosave_hook.h"
#include "editor/autosave_notice.h"
#include "editor/camera_overlay_drag.h"
#include "editor/canvas_navigation.h"
#include "editor/floating_pixels.h"
#include "editor/node_edit.h"
#include "io/output_refusal.h"
#include "io/png_io.h"
#include "io/selftest_mark.h"
#include "platform/interface_backend.h"

namespace velmo {
namespace {

// True when the size or scale changed.
bool SyncWindowSize(FrameContext& ctx) {
  const std::int32_t w = ctx.window->Width(), h = ctx.window->Height();
  const float scale = ctx.window->DpiScale() > 0.0f ? ctx.window->DpiScale() : 1.0f;
  if (w == ctx.pixelWidth && h == ctx.pixelHeight && scale == ctx.scale) return false;
  ctx.pixelWidth = w;
  ctx.pixelHeight = h;
  ctx.scale = scale;
  // One scale for the renderer, the interface and input alike, also below 1.
  ctx.logicalWidth = std::int32_t(float(w) / scale);
  ctx.logicalHeight = std::int32_t(float(h) / scale);
  ctx.renderer->Resize(w, h);
  ctx.renderer->SetScale(scale);
  return true;
}

void SyncTitle(FrameContext& ctx) {
  const std::string title = WindowTitle(*ctx.app);
  if (title == ctx.title) return;
  ctx.window->SetTitle(title);
  ctx.title = title;
}

void DrainPointerQueue(FrameContext& ctx) {
  AppState& app = *ctx.app;
  const FloatRect& hole = app.requests.view.canvasRect;
  const ImGuiIO& io = ImGui::GetIO();
  const bool shift = io.KeyShift || app.requests.tool.stickyShift;
  // A click beside a popup (the start screen, a menu) only closes it: the interface keeps that
  // press, so it paints nothing and leaves an untouched film saved.
  const StrokeInputArea area{hole.x, hole.y, hole.width, hole.height, io.WantCaptureMouse, shift, io.KeyAlt};
  for (const PointerEvent& e : ctx.pointerQueue) {
    if (e.source == PointerSource::kTouch) {
      if (FeedCanvasTouch(ctx.touch, app.View(), e)) app.requests.view.viewManual = true;
      continue;
    }
    if (ctx.touch.TouchCount() > 0) ctx.touch.Reset();
    HandleStrokeSamples(app, e, area);
  }
  ctx.pointerQueue.clear();
  const int taps = ctx.touch.TakeTapCount();
  if (taps == 2) app.requests.film.undoRequested = true;
  if (taps == 3) app.requests.film.redoRequested = true;
}


// The interface library's mouse handed to the canvas navigation.
void NavigateCanvas(AppState& app) {
  const ImGuiIO& io = ImGui::GetIO();
  NavigationMouse mouse;
  mouse.x = io.MousePos.x;
  mouse.y = io.MousePos.y;
  if (ImGui::IsMousePosValid(&io.MousePos) && ImGui::IsMousePosValid(&io.MousePosPrev)) {
    mouse.dx = io.MouseDelta.x;
    mouse.dy = io.MouseDelta.y;
  }
  mouse.wheel = io.MouseWheel;
  for (int b = 0; b < 3; ++b) {
    mouse.down[b] = io.MouseDown[b];
    mouse.clicked[b] = ImGui::IsMouseClicked(b);
  }
  mouse.interfaceWantsMouse = io.WantCaptureMouse;
  if (HandleCanvasNavigation(app, mouse)) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void DrawBrushCursor(FrameContext& ctx) {
  AppState& app = *ctx.app;
  const Tool tool = app.requests.tool.activeTool;
  if (tool != Tool::kBrush && tool != Tool::kEraser) return;
  const ImGuiIO& io = ImGui::GetIO();
  const FloatRect& hole = app.requests.view.canvasRect;
  const bool overCanvas = io.MousePos.x >= hole.x && io.MousePos.y >= hole.y && io.MousePos.x < hole.x + hole.width &&
                          io.MousePos.y < hole.y + hole.height && !io.WantCaptureMouse;
  if (!app.requests.stroke.strokeActive && !overCanvas) return;
  ImGui::SetMouseCursor(ImGuiMouseCursor_None);
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const float r = app.ActivePreset().radius * app.View().zoom;
  dl->AddCircle(io.MousePos, r + 1.0f, IM_COL32(0, 0, 0, 0x82), 48, 2.0f);
  dl->AddCircle(io.MousePos, r, IM_COL32(255, 255, 255, 0xD2), 48, 1.0f);
  dl->AddCircleFilled(io.MousePos, 1.0f, IM_COL32(255, 255, 255, 0xAA));
}

// The camera tool drags the camera rectangle of the cut at the playhead; the release records it.
void DriveCameraDrag(AppState& app) {
  CameraOverlayDrag& drag = app.requests.cameraDrag;
  const ImGuiIO& io = ImGui::GetIO();
  Editor& ed = app.editor;
  std::int32_t cutFrame = 0;
  const std::int32_t cutIndex = ed.document.CutAtFrame(ed.playhead, &cutFrame);
  if (drag.mode != kHandleNone) {
    const ViewPoint p = app.View().ScreenToCanvas({io.MousePos.x, io.MousePos.y});
    if (io.MouseDown[0]) {
      UpdateCameraOverlayDrag(drag, {p.x, p.y}, io.KeyAlt);
      ed.MarkRedraw();
    } else if (!FilmBusy(app)) {
      static_cast<void>(FinishCameraOverlayDrag(ed, drag, cutIndex, cutFrame));
    }
    return;
  }
  if (app.requests.tool.activeTool != Tool::kCamera || cutIndex < 0 || FilmBusy(app)) return;
  const FloatRect& hole = app.requests.view.canvasRect;
  if (!ImGui::IsMouseClicked(0) || io.WantCaptureMouse || !InsideRect(hole, io.MousePos.x, io.MousePos.y)) return;
  const ViewPoint p = app.View().ScreenToCanvas({io.MousePos.x, io.MousePos.y});
  const float reach = 9.0f / std::max(app.View().zoom, 0.01f);  // 9 screen pixels
  const FloatRect shown = CameraRectAt(ed.document, cutIndex, cutFrame, app.requests.view.sheetFrameKind);
  static_cast<void>(BeginCameraOverlayDrag(drag, shown, ed.document.CutAt(cutIndex)->cameraKeys, {p.x, p.y}, reach));
}

// The node tool drags a node or a stroke of the active linework cel; the release records it.
void DriveNodeEdit(AppState& app) {
  NodeEditState& edit = app.requests.nodeEdit;
  const ImGuiIO& io = ImGui::GetIO();
  const ViewPoint mouse{io.MousePos.x, io.MousePos.y};
  if (edit.mode != NodeEditMode::kNone) {
    if (io.MouseDown[0])
      UpdateNodeEdit(edit, app.editor, app.View(), mouse);
    else if (!FilmBusy(app))
      static_cast<void>(CommitNodeEdit(app));
    return;
  }
  if (app.requests.tool.activeTool != Tool::kNode || FilmBusy(app)) return;
  const FloatRect& hole = app.requests.view.canvasRect;
  if (!ImGui::IsMouseClicked(0) || io.WantCaptureMouse || !InsideRect(hole, mouse.x, mouse.y)) return;
  // Ctrl retapers, as the Tools card's tip says; the toolbar's sticky Ctrl counts as held.
  const bool retaper = io.KeyCtrl || app.requests.tool.stickyCtrl;
  static_cast<void>(BeginNodeEdit(edit, app.editor, app.View(), mouse, retaper));
}

void DrawUploadHud(FrameContext& ctx, const FloatRect& hole) {
  if (ImGui::IsKeyPressed(ImGuiKey_F10, false)) ctx.uploadHud = !ctx.uploadHud;
  if (!ctx.uploadHud) return;
  const std::string text = UploadHudText(ctx.renderer->UploadedBytes());
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  const FloatRect box = UploadHudBox(hole, size.x, size.y);
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  dl->AddText(ImVec2(box.x + 1.0f, box.y + 1.0f), IM_COL32(0, 0, 0, 0xC8), text.c_str());
  dl->AddText(ImVec2(box.x, box.y), IM_COL32(255, 255, 255, 0xDC), text.c_str());
}

bool SameView(const CanvasView& a, const CanvasView& b) {
  return a.panX == b.panX && a.panY == b.panY && a.zoom == b.zoom && a.rotation == b.rotation && a.flip == b.flip &&
         a.mirrorAxis == b.mirrorAxis;
}

// What of the window this frame changes. The interface's draw data tell their own part (input
// shows there too); the rest changes everything: a window uncovered, shown or resized, a canvas
// drawn anew or moved, thumbnails made (a texture name may come back with another picture), a
// screenshot run.
FrameDamage DamageOfFrame(FrameContext& ctx, const CompositeResult& composite, bool resized) {
  const AppState& app = *ctx.app;
  const std::uint64_t changes = ctx.window ? ctx.window->WindowChangesTaken() : 0;
  const bool windowChanged = changes != ctx.windowChangesDrawn;
  const bool canvasMoved = !SameView(app.View(), ctx.viewDrawn) || app.canvas.width != ctx.canvasWidthDrawn ||
                           app.canvas.height != ctx.canvasHeightDrawn || !composite.rect.Empty();
  ctx.windowChangesDrawn = changes;
  ctx.viewDrawn = app.View();
  ctx.canvasWidthDrawn = app.canvas.width;
  ctx.canvasHeightDrawn = app.canvas.height;
  const bool whole = !ctx.renderer->KeepsFrames() || ctx.screenshot || resized || windowChanged || canvasMoved ||
                     (ctx.thumbnails && ctx.thumbnails->MadeTextures());
  return ctx.interfaceDamage.Next(*ImGui::GetDrawData(), whole);
}

bool TakeScreenshot(FrameContext& ctx) {
  const std::string& path = ctx.screenshotPath;
  Image shot;
  std::vector<std::uint8_t> png;
  SaveFault fault = SaveFault::kNone;
  std::string why;
  OutputRefusal refusal = OutputRefusal::kNone;
  if (ctx.renderer->ReadBackbuffer(shot) != kOk) why = "the window's picture could not be read";
  else if (EncodePng(shot, png) != kOk) why = "the picture could not be encoded";
  // Marked, so a later run knows it for its own; never over a project or a file of the user's
  // under the name: a new file, or a screenshot an earlier run wrote.
  if (why.empty()) {
    AddSelfTestMark(png, "--screenshot");
    refusal = LookAtConsoleOutput(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (refusal != OutputRefusal::kNone) why = OutputRefusalText(refusal);
    else if (WritePngFile(path, png, &fault) != kOk) why = WriteFaultCause(fault);
  }
  if (why.empty()) std::printf("[app] screenshot written -> %s\n", path.c_str());
  else std::printf("[app] screenshot FAILED -> %s: %s\n", path.c_str(), why.c_str());
  std::fflush(stdout);
  ctx.exitCode = why.empty() ? 0 : 1;  // a screenshot that was not written is a failed run
  return false;
}

// What the arbitration decided for the interface library's mouse.
void FeedInterfaceMouse(const std::vector<InterfaceMouseEvent>& mouse) {
  if (mouse.empty() || ImGui::GetCurrentContext() == nullptr) return;
  ImGuiIO& io = ImGui::GetIO();
  for (const InterfaceMouseEvent& m : mouse) {
    io.AddMouseSourceEvent(m.source == InterfaceMouseEvent::Source::kPen     ? ImGuiMouseSource_Pen
                           : m.source == InterfaceMouseEvent::Source::kTouch ? ImGuiMouseSource_TouchScreen
                                                                             : ImGuiMouseSource_Mouse);
    switch (m.kind) {
      case InterfaceMouseEvent::Kind::kPosition: io.AddMousePosEvent(m.x, m.y); break;
      case InterfaceMouseEvent::Kind::kButton: io.AddMouseButtonEvent(m.button, m.down); break;
      case InterfaceMouseEvent::Kind::kWheel: io.AddMouseWheelEvent(0.0f, m.wheel); break;
    }
  }
}

// The long press, a pending finger's hold and a tap's release, before the interface's frame.
void TickGestures(FrameContext& ctx) {
  if (ImGui::GetCurrentContext() == nullptr) return;
  const ImGuiIO& io = ImGui::GetIO();
  GestureFrameInput in;
  in.handStepWaiting = ctx.handStepWaiting;
  in.leftDown = io.MouseDown[0];
  in.rightDown = io.MouseDown[1];
  in.mouseX = io.MousePos.x;
  in.mouseY = io.MousePos.y;
  in.leftDownX = io.MouseClickedPos[0].x;
  in.leftDownY = io.MouseClickedPos[0].y;
  in.leftDownSeconds = io.MouseDownDuration[0] > 0.0f ? double(io.MouseDownDuration[0]) : 0.0;
  in.now = NowSeconds();
  GestureOutput out;
  TickPointerGestures(ctx.app->requests.gesture, in, out);
  FeedInterfaceMouse(out.mouse);
}

}  // namespace

// The transform tool reads the interface's pointer and keys each frame; lifting and baking the
// float reshape the film, so they wait while a save or open job reads it.
void DriveTransformBox(AppState& app) {
  if (FilmBusy(app)) return;
  if (app.requests.tool.activeTool != Tool::kTransform) {
    // Every float is made under the transform tool; picking another tool bakes it in, so no
    // other tool draws on a cel that still shows a preview.
    if (app.requests.floating.floatActive) CommitFloat(app);
    return;
  }
  const ImGuiIO& io = ImGui::GetIO();
  const FloatRect& hole = app.requests.view.canvasRect;
  const bool overCanvas = io.MousePos.x >= hole.x && io.MousePos.y >= hole.y && io.MousePos.x < hole.x + hole.width &&
                          io.MousePos.y < hole.y + hole.height;
  TransformBoxInputs in;
  in.enter = !io.WantTextInput && (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false));
  in.escape = EscapeGoesTo(app, EscapeTaker::kFloat, false);
  in.freshClick = ImGui::IsMouseClicked(0) && overCanvas && !io.WantCaptureMouse;
  in.primaryDown = io.MouseDown[0];
  in.shift = io.KeyShift || app.requests.tool.stickyShift;
  in.pointer = {io.MousePos.x, io.MousePos.y};
  TransformBoxInput(app, in);
}

void HandlePointerEvent(FrameContext& ctx, const PointerEvent& event) {
  AppState& app = *ctx.app;
  GestureScene scene;
  scene.canvas = app.requests.view.canvasRect;
  // The pen and the mouse are routed by the canvas alone; the rest of the scene is for fingers.
  BridgeChromeRects rects;
  if (event.source == PointerSource::kTouch && ctx.chromeRects && ctx.chromeRects(rects)) {
    scene.panels[0] = rects.rects[BridgeChromeRects::kDockLeft];
    scene.panels[1] = rects.rects[BridgeChromeRects::kDockRight];
    scene.panels[2] = rects.rects[BridgeChromeRects::kLayerNames];
    scene.timeline = rects.rects[BridgeChromeRects::kTimeline];
  }
  if (event.source == PointerSource::kTouch) {
    if (ImGui::GetCurrentContext() != nullptr) {
      scene.popupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
      if (ImGui::GetFontSize() > 0.0f) scene.fontSize = ImGui::GetFontSize();
    }
    scene.canvasTouchActive = ctx.touch.TouchCount() > 0;
    for (const PointerEvent& q : ctx.pointerQueue) scene.canvasTouchActive |= q.source == PointerSource::kTouch;
  }
  GestureOutput out;
  out.queue = &ctx.pointerQueue;
  ctx.arbiter.Route(app.requests.gesture, app.requests.timeline, scene, event, out);
  FeedInterfaceMouse(out.mouse);
}

bool RunFrame(FrameContext& ctx) {
  AppState& app = *ctx.app;
  app.frameWishes = FrameWishes{};  // what animates asks again as it is drawn
  const bool resized = SyncWindowSize(ctx);
  SyncTitle(ctx);
  InterfaceBackendsNewFrame();
  // Every input of a finger gesture is seen in its own frame; the hand player asks the same.
  ImGui::GetIO().ConfigInputTrickleEventQueue = !TouchGestureActive(app.requests.gesture);
  if (ctx.handStep) ctx.handStep(ctx);
  TickGestures(ctx);
  ImGui::NewFrame();
  // Esc goes to the thing in front as the frame begins, before anything is drawn or acts.
  static_cast<void>(RouteEscape(app));
  if (ctx.thumbnails) ctx.thumbnails->BeginFrame();

  const ImGuiIO& io = ImGui::GetIO();
  const bool anyButton = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
  if (app.autosaver.Writing() && (!ctx.pointerQueue.empty() || anyButton || ImGui::IsAnyItemActive()))
    app.autosaver.StopWorker();

  DrainPointerQueue(ctx);
  if (ctx.chrome) ctx.chrome(ctx);
  if (app.requests.stroke.strokeActive) {
    app.autosaver.NoteChange(NowSeconds());
    app.autosaver.StopWorker();
  }

  NavigateCanvas(app);
  DriveTransformBox(app);
  DriveCameraDrag(app);
  DriveNodeEdit(app);
  DrawBrushCursor(ctx);

  ServeFrameActions(app, ctx.window ? ctx.window->NativeHandle() : nullptr);
  if (ctx.window) ServeWindowRequests(app, *ctx.window);
  if (app.requests.file.quitConfirmed) {
    ImGui::EndFrame();
    return true;
  }

  ServeAirbrushDeposit(app, NowSeconds());
  // Busy: a stroke or a drag that writes the film, or a job that reads or replaces it.
  const bool busy = PointerEditLive(app) || FilmBusy(app);
  NoteEditorChanges(app.editor, app.autosaver, ctx.autosaveSeenChange, NowSeconds());
  app.autosaver.Tick(NowSeconds(), app.editor.document, app.Unsaved(), busy, app.projectPath);
  TellAutosaveTrouble(app);
  TellPostedWriteFailures(app);
  ServeFrameSound(app, ctx.sound, NowSeconds());

  if (ctx.thumbnails && (app.damage.redraw || app.damage.x1 >= app.damage.x0)) ctx.thumbnails->InvalidateAll();
  DrawCanvasOverlays(app, ImGui::GetTime());
  TextToolDialog(app);
  const CompositeResult composite = CompositeCanvas(app, ctx.composite, ctx.pool.get());
  DrawUploadHud(ctx, app.requests.view.canvasRect);

  ImGui::Render();
  // A frame that changes nothing is not drawn: the window and the renderer's target keep the last.
  const FrameDamage damage = DamageOfFrame(ctx, composite, resized);
  const float* clear = ctx.clearColor;
  if (damage.whole) ctx.renderer->BeginFrame(clear[0], clear[1], clear[2], clear[3]);
  else if (!damage.Nothing()) ctx.renderer->BeginPartialFrame(clear[0], clear[1], clear[2], clear[3], damage.rects);
  if (!damage.Nothing()) {
    if (app.canvas.width > 0 && app.canvas.height > 0)
      static_cast<void>(ctx.renderer->DrawCanvas(app.canvas, app.View(), composite.rect.Empty() ? nullptr : &composite.rect));
    ctx.renderer->DrawInterface();
  }
  if (ctx.thumbnails) ctx.thumbnails->EndFrame();
  // Before presenting: a "shot" reads this frame, and the window's own frames during a modal
  // size or move serve the bridge too.
  if (ctx.bridge) ctx.bridge->Poll();
  SaveBugReport(app, *ctx.renderer);  // the screenshot is this frame as drawn

  if (ctx.screenshot) {
    if (++ctx.frameCounter < 3) {
      ctx.renderer->Present(false);
      return true;
    }
    return TakeScreenshot(ctx);
  }
  if (!damage.Nothing()) ctx.renderer->Present(true);
  return true;
}

}  // namespace velmo
