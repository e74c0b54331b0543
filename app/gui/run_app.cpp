// RunApp: the interactive editor's whole life. Builds the application state, reads the
// preferences, makes the first film, loads the brushes and the project named on the command
// line, opens the window, the renderer and the interface library, offers crash recovery, runs
// the main loop and tears everything down in the reverse order.
#include "app/run_app.h"

#include <imgui.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/bridge.h"
#include "app/bridge_commands.h"
#include "app/frame_context.h"
#include "app/interface_font.h"
#include "app/run_end.h"
#include "app/gui/hand_player.h"
#include "app/gui/loop_pacing.h"
#include "app/gui/run_frame.h"
#include "io/recent_projects.h"
#include "app/startup.h"
#include "app/startup_failure.h"
#include "app/thumbnail_cache.h"
#include "editor/demo_film.h"
#include "editor/plugin_setup.h"
#include "editor/startup_offers.h"
#include "io/prefs.h"
#include "platform/file_dialogs.h"
#include "platform/font_folders.h"
#include "platform/interface_backend.h"
#include "platform/paths.h"
#include "platform/read_only_file.h"
#include "platform/renderer.h"
#include "platform/window.h"

namespace velmo {
namespace {

// The interface font: the system's UI font when one is found, else the library's own. A file
// is checked for before the library is given it: the library asserts on one it cannot open.
void LoadInterfaceFont() {
  ImGuiIO& io = ImGui::GetIO();
  for (const std::string& path : InterfaceFontPaths(SystemFontFolders())) {
    std::FILE* f = OpenFileToRead(path);
    if (f == nullptr) continue;
    std::fclose(f);
    if (io.Fonts->AddFontFromFileTTF(path.c_str(), kInterfaceFontPixels) != nullptr) return;
  }
  io.Fonts->AddFontDefault();
}

}  // namespace

int RunApp(const RunAppOptions& options) {
  auto app = std::make_unique<AppState>();
  LoadStartupPrefs(*app, PrefsPath());
  if (options.fieldGuide) app->requests.view.sheetFrameKind = options.fieldGuide();
  if (const Status s = BuildFirstDocument(*app, options.demo || (options.screenshot && options.projectPath.empty()));
      s != kOk) {
    ReportStartupFailure("The first film could not be made.", "There is not enough memory for it.");
    return 1;
  }
  SetUpBrushes(*app, SettingsFilePath("brushes"));
  bool opened = false;
  if (!options.projectPath.empty()) opened = OpenStartupProject(*app, options.projectPath);
  SetUpPlugins(*app, options.bridge);  // services only with --bridge; before the window exists

  FrameContext ctx;
  ctx.app = app.get();
  ctx.chrome = options.chrome;
  ctx.chromeRects = options.chromeRects;
  ctx.screenshot = options.screenshot;
  ctx.screenshotPath = options.screenshotPath.empty() ? std::string("velmo-screenshot.png") : options.screenshotPath;
  ctx.pool = std::make_unique<CompositorPool>();

  // The run's end comes once: at the loop's end, or sooner when the session ends under the
  // window or the bridge asks to quit. A bridge "quit" skips the unsaved-changes question, and a
  // run ended from outside (a signal, the session logging out) asked nothing: the recovery
  // files are all that is left of unsaved work then. A quit the user confirmed needs no recovery.
  RunEnd runEnd;
  BridgeContext bridgeCtx;
  const auto quitAsked = [&app, &bridgeCtx] { return app->requests.file.quitConfirmed && !bridgeCtx.quitRequested; };

  WindowCallbacks callbacks;
  callbacks.pointer = [&ctx](const PointerEvent& e) { HandlePointerEvent(ctx, e); };
  callbacks.close = [&app] {
    // A close in the middle of a stroke is dropped: the stroke would be cut short under the pen.
    if (!app->requests.stroke.strokeActive) app->requests.file.quitRequested = true;
    return false;
  };
  callbacks.raw = [](const RawMessage& m) { return ForwardToInterface(m); };
  // The system ends the process as soon as the window answers: the work is kept first.
  callbacks.sessionEnd = [&app, &ctx, &runEnd, &quitAsked] {
    if (!ctx.screenshot) static_cast<void>(runEnd.Settle(*app, quitAsked()));
  };
  // Its first word: the write starts then, for a forced end waits only seconds after it.
  callbacks.sessionEnding = [&app, &ctx, &runEnd, &quitAsked] {
    return !ctx.screenshot && runEnd.BeginAtSessionsFirstWord(*app, quitAsked(), ctx.autosaveSeenChange, NowSeconds());
  };
  std::unique_ptr<Window> window;
  if (const Status s = CreatePlatformWindow("Velmo", options.width, options.height, callbacks, window);
      s != kOk || !window) {
    const std::string detail = "CreatePlatformWindow returned status " + std::to_string(int(s)) + ".";
    ReportStartupFailure("The application window could not be created.", detail.c_str());
    return 1;
  }
  std::unique_ptr<Renderer> renderer = CreatePlatformRenderer();
  if (!renderer || renderer->Init(window->NativeHandle(), window->Width(), window->Height()) != kOk) {
    const std::string detail = std::string("The graphics device would not start.\nLast error: ") +
                               (renderer ? renderer->LastError() : "no renderer") +
                               "\n\nVelmo needs OpenGL 3.3 or Direct3D 11 (feature level 10_0 or better). "
                               "Updating the graphics driver usually fixes this.";
    ReportStartupFailure("The graphics device could not be created.", detail.c_str());
    return 1;
  }
  renderer->SetScale(window->DpiScale() > 1.0f ? window->DpiScale() : 1.0f);
  ctx.window = window.get();
  ctx.renderer = renderer.get();
  auto thumbnails = std::make_unique<ThumbnailCache>(&app->editor.document, renderer.get());
  ctx.thumbnails = thumbnails.get();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().LogFilename = nullptr;
  if (app->prefs.themeLight) ImGui::StyleColorsLight(); else ImGui::StyleColorsDark();
  LoadInterfaceFont();
  if (InitInterfaceBackends(*window, *renderer) != kOk) {
    ImGui::DestroyContext();
    ReportStartupFailure("The graphics device could not be created.", "The interface back ends would not start.");
    return 1;
  }

  if (options.screenshot) {
    if (!opened) PaintDemoStrokes(app->editor, app->brushes);
  } else {
    window->Show(true);
  }
  ctx.pixelWidth = -1;  // the first frame takes the window's size

  LoadRecentProjects(app->recentProjects);
  if (opened) static_cast<void>(AddRecentProject(app->recentProjects, app->projectPath));  // a convenience only
  // Work an earlier run could not keep at its exit is told first, and an exit's snapshot that
  // went to the user's own folder is offered with the others.
  app->autosaver.UseSpareFolder(UserStateFolder());
  if (!options.screenshot) static_cast<void>(TellWorkLostAtLastExit(*app, app->autosaver.Folders()));
  // Without a project the start screen floats over the blank sheet (the demo film and the
  // screenshot runs have no use for it), after the recovery question when there is one.
  OfferRecovery(app->autosaver, app->requests.startup, opened, options.screenshot,
                !opened && !options.demo && !options.screenshot, app->requests.imports.importNoticeOpen);

  // The remote-control bridge, only when asked for: it lets another program of this user drive
  // the editor. Commands are answered inside the frame, after drawing and before presenting.
  HandQueue hand;
  bridgeCtx.app = app.get();
  bridgeCtx.renderer = renderer.get();
  bridgeCtx.hand = &hand;
  bridgeCtx.hasWindow = window->NativeHandle() != nullptr;
  bridgeCtx.dataFolderPng = DataFilePath("bridge.png");
  bridgeCtx.keyLookup = HandKeyByName;
  bridgeCtx.chromeRects = options.chromeRects;
  bridgeCtx.setUiOption = options.setUiOption;
  bridgeCtx.isUiOption = options.isUiOption;
  bridgeCtx.chromeState = options.chromeState;
  bridgeCtx.findControl = options.findControl;
  bridgeCtx.bringToFront = [&window] { return window->BringToFront(); };
  bridgeCtx.openFolder = ShellOpen;  // as the dialog's report opens it
  // "quit" keeps the work before it answers, so its reply can say what became of it.
  bridgeCtx.keepWorkAtQuit = [&app, &ctx, &runEnd] {
    if (ctx.screenshot) return std::string("ok\n");
    return QuitReply(runEnd.Settle(*app, false), app->autosaver.Folder());
  };
  Bridge bridge;
  if (options.bridge) {
    ctx.handStep = [&hand](FrameContext& c) { PlayHandStep(c, hand); };
    ctx.bridge = &bridge;  // served by the frame, between drawing and presenting
    static_cast<void>(bridge.Start(app->pluginRegistry, [&bridgeCtx, &ctx](const std::string& request) {
      bridgeCtx.windowWidth = ctx.logicalWidth;
      bridgeCtx.windowHeight = ctx.logicalHeight;
      return HandleBridgeCommand(bridgeCtx, request);
    }));
  }

  // Should an edit ever reach the film under a save or an autosave, the work is kept first.
  KeepWorkWhenTheGuardTrips(app.get());
  window->SetEventHandler([&ctx] { static_cast<void>(RunFrame(ctx)); });
  LoopRestTracker rest;
  while (window->PumpEvents()) {
    rest.BeforeFrame(InputsTaken(ctx), NowSeconds());
    if (window->Minimized() && !ctx.screenshot) {
      // Nothing to draw into: wait for the window to come back (or a bridge request).
      window->WaitEvents(kNoFrameWish);
      bridge.Poll();
      continue;
    }
    if (!RunFrame(ctx)) break;
    if (app->requests.file.quitConfirmed) break;
    // Nothing moving and nothing due: sleep until an event, a wake or the next due thing.
    window->WaitEvents(RestSeconds(GatherLoopMoment(ctx, rest, NowSeconds())));
  }
  bridge.Stop();
  KeepWorkWhenTheGuardTrips(nullptr);
  // A file dialog still up (the run ended by a signal or a logout under it) goes with the window
  // rather than lingering while the work is kept.
  CancelDialogUp();
  if (!ctx.screenshot) static_cast<void>(runEnd.Settle(*app, quitAsked()));
  ShutdownInterfaceBackends();
  ImGui::DestroyContext();
  window->SetEventHandler(nullptr);
  thumbnails.reset();
  renderer.reset();
  window.reset();
  app.reset();
  return ctx.exitCode;
}

}  // namespace velmo
