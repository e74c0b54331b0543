#pragma once
// AppState: the whole state of the interactive editor, owned by RunApp for the run (built first,
// destroyed last). Menus, shortcuts, cards, dialogs and the remote-control bridge only set its
// request fields; the frame's actions serve them. The Editor is the first member, so code that
// holds the application state can treat it as the editor.
//
// What lives here is what the actions and the interface read and write. The window, the
// renderer and the per-frame bookkeeping of the shell live in the shell's FrameContext.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/brush_library.h"
#include "editor/ai_backends.h"
#include "editor/app_requests.h"
#include "editor/bug_report_job.h"
#include "editor/editor.h"
#include "editor/file_jobs.h"
#include "editor/frame_wishes.h"
#include "editor/job_worker.h"
#include "editor/export_job.h"
#include "editor/plugin_host.h"
#include "editor/plugin_menus.h"
#include "editor/project_stamp.h"
#include "editor/sequence_import.h"
#include "editor/video_import.h"
#include "io/autosave.h"
#include "io/prefs.h"
#include "model/image.h"
#include "paint/brush_preset.h"
#include "platform/audio_out.h"

namespace velmo {

struct AppState {
  AppState();
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  Editor editor;
  BrushPreset pen;
  BrushPreset eraser;
  BrushLibrary brushes;
  ExportSettings requests;
  Image strokePreview;  // the drawn cel with the stroke so far, shown in its place
  bool strokePreviewValid = false;
  // While a ruled line is dragged on a raster layer the preview holds the shown cel with the line
  // as it would land; this is the box the line covers in it (empty when none).
  PixelRect linePreviewRect;
  const Image* linePreviewBase = nullptr;  // the cel picture it was built over (null: an empty frame)
  std::uint64_t linePreviewChange = 0;     // the film's change count when it was built
  AudioOut audio;

  std::unique_ptr<SaveJob> saveJob;     // a running save, or none
  std::unique_ptr<OpenJob> openJob;     // a running open, or none
  // An image sequence whose pictures are being read, or none; it never touches the film.
  std::unique_ptr<SequenceImportJob> sequenceJob;
  AbandonedOpenJobs abandonedOpens;     // cancelled opens whose workers have not ended yet
  // Snapshots the user discarded while a cancelled restore's worker still read them: each is
  // removed once no worker of abandonedOpens reads it (a removal under a read fails on Windows, or
  // leaves the name standing until the read closes).
  std::vector<RecoverySnapshot> discardsAfterReads;
  // A bug report being written, or none. It may be reading the project file, so a save waits
  // for it (on Windows a file open for reading cannot be replaced).
  std::unique_ptr<BugReportJob> bugReportJob;

  std::string projectPath;              // empty until the film is opened or saved
  std::string displayName = "Untitled"; // the title bar's name of the film
  ProjectStamp projectStamp;            // the project file as this run last read or wrote it
  // The file the changed-on-disk question is about, as it stood when the question came up: its
  // Overwrite replaces that file only, never one another run saved while the question was up.
  ProjectStamp questionedStamp;
  std::vector<std::string> recentProjects;
  std::string recentProjectsFile;  // where the list is kept; empty: "recent.txt" in the data folder

  Autosaver autosaver;
  Prefs prefs;

  // What animates asks for its next frame; emptied at each frame's start. Mutable: the drawing
  // code that asks mostly holds the state read-only.
  mutable FrameWishes frameWishes;

  // What the canvas shows and what must be redrawn; where it sits is requests.view.canvasView.
  CanvasDamage damage;  // grown by every edit (redraw: the whole canvas); emptied by the composite
  Image canvas;         // the composited frame as the renderer shows it
  Image onion;          // neighbouring drawings, laid under the canvas

  // Plug-ins and what runs through them. Members are destroyed in reverse order: a running
  // export is joined and the back ends are destroyed before the registry unloads the libraries.
  PluginHostTable pluginHostTable{};  // filled by SetUpPlugins; plug-ins may keep its address
  PluginRegistry pluginRegistry;
  PluginMenus pluginMenus;
  AiBackendRegistry aiBackends;
  // After the back ends: destroyed (joined) first, so no job outlives the back end it calls.
  JobWorker jobWorker;
  std::unique_ptr<ExportJob> exportJob;  // null when no export runs
  std::unique_ptr<VideoImportJob> videoJob;  // null when no video import runs; calls the importer

  const BrushPreset& ActivePreset() const;
  // The film differs from its file: a change was made since the last save, or a transform box
  // holds a move, scale, rotation or paste that is not in the film yet.
  bool Unsaved() const;
  CanvasView& View() { return requests.view.canvasView; }
  const CanvasView& View() const { return requests.view.canvasView; }
};

}  // namespace velmo
