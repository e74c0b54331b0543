#include "app/startup.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "app/product.h"
#include "io/recent_projects.h"
#include "editor/brush_card_edits.h"
#include "editor/default_film.h"
#include "editor/demo_film.h"
#include "editor/export_job.h"
#include "editor/file_jobs.h"
#include "editor/import_actions.h"
#include "editor/palette_edits.h"
#include "editor/prefs_apply.h"
#include "editor/startup_offers.h"
#include "io/palette_ini.h"
#include "io/autosave.h"
#include "io/project_io.h"
#include "model/reader_guard.h"

namespace velmo {

void LoadStartupPrefs(AppState& app, const std::string& prefsPath) {
  std::uint8_t existed = 0;
  static_cast<void>(LoadPrefsFile(prefsPath, app.prefs, &existed));  // always kOk: a bad file reads as defaults
  ApplyPrefs(app);
  if (app.prefs.whatsNewBuild != kBuildNumber) {
    if (existed) app.requests.startup.whatsNewPending = true;
    app.prefs.whatsNewBuild = kBuildNumber;
    SaveFault fault = SaveFault::kNone;
    if (SavePrefsFile(app.prefs, prefsPath, &fault) != kOk) TellPrefsNotSaved(app, prefsPath, fault);
  }
  app.requests.newProject.newDocWidth = app.prefs.newW;
  app.requests.newProject.newDocHeight = app.prefs.newH;
}

Status BuildFirstDocument(AppState& app, bool demo) {
  Document doc;
  const Status built = demo ? BuildDemoDocument(doc)
                            : BuildDefaultDocument(doc, app.prefs.newW, app.prefs.newH, app.prefs.newFps,
                                                   app.requests.view.sheetFrameKind);
  if (built != kOk) return built;
  app.editor.AdoptDoc(std::move(doc));
  static_cast<void>(SeedEmptyPalette(app.editor, StartupPaletteColours()));
  // The pen starts on the "line" layer, as a new film does, not under the paper on "bg".
  if (app.editor.document.LayerCount() > 2) app.editor.activeLayer = 2;
  if (demo) {
    app.editor.strokeCel = app.editor.document.CelById(0);  // "A1"
    app.displayName = "demo";
  }
  app.requests.view.viewManual = false;
  return kOk;
}

void SetUpBrushes(AppState& app, const std::string& brushFolder) {
  // A built-in brush that cannot be written is told with its cause; it is written again at the next start.
  BrushFileFailure failure;
  const Status installed = BrushLibrary::InstallDefaults(brushFolder, false, &failure);
  TellBrushFileFailure(app, failure,
                       installed == kStatusInvalid
                           ? "Velmo's own brushes are missing this time; they are written at the next start."
                           : "The other brushes are in place; this one is written again at the next start.");
  static_cast<void>(app.brushes.Load(brushFolder));  // always kOk; missing folders read as empty
  app.requests.brushes.penPresetIndex = -1;
  app.requests.brushes.eraserPresetIndex = -1;
  if (app.brushes.Count() > 0 && app.brushes.GetPreset(0, app.pen) == kOk) app.requests.brushes.penPresetIndex = 0;
  for (int i = 0; i < app.brushes.Count(); ++i) {
    if (app.brushes.presets[std::size_t(i)].mode != kBrushEraser) continue;
    if (app.brushes.GetPreset(i, app.eraser) == kOk) app.requests.brushes.eraserPresetIndex = i;
    break;
  }
  app.eraser.mode = kBrushEraser;
  app.pen.color = BrushColorFromRgba(0xFF281E1Eu);
}

bool OpenStartupProject(AppState& app, const std::string& path) {
  Document doc;
  LoadReport report;
  ProjectStamp stamp = TakeProjectStamp(path);  // before the read, as the open job takes it
  const Status status = LoadProject(path, doc, nullptr, &report);
  const bool ok = status == kOk;
  // Told in the window as an open from the File menu is: what was left out, or why it failed.
  if (!ok) {
    // No film was open before this one: the blank sheet under the start screen is not the user's.
    ShowImportNotice(app, OpenFailureText(status, path, report.refusal, false), "Open");
  } else if (!report.notes.empty()) {
    ShowImportNotice(app, OpenNotesText(path, report.notes), "Open");
  }
  if (ok) {
    app.editor.AdoptDoc(std::move(doc));
    static_cast<void>(SeedEmptyPalette(app.editor, StartupPaletteColours()));
    app.projectPath = path;
    SetProjectStamp(app, std::move(stamp));
    app.displayName = ProjectDisplayName(path);
    app.requests.view.viewManual = false;
  }
  ReportOpen(status, path, OpenFailureCause(status, path, report.refusal));
  return ok;
}

void StoreBrushesAtExit(AppState& app) {
  const BrushRequests& b = app.requests.brushes;
  bool ok = true;
  if (b.penPresetIndex >= 0) ok = app.brushes.SetPreset(b.penPresetIndex, app.pen) == kOk && ok;
  if (b.eraserPresetIndex >= 0) ok = app.brushes.SetPreset(b.eraserPresetIndex, app.eraser) == kOk && ok;
  ok = app.brushes.SaveAll() == kOk && ok;
  if (!ok) {
    std::fprintf(stderr, "[app] the brush presets could not all be written back\n");
    std::fflush(stderr);
  }
}

std::string WindowTitle(const AppState& app) {
  return ProductTitle() + " - " + (app.Unsaved() ? "*" : "") + app.displayName;
}

void OfferRecovery(Autosaver& saver, StartupOffers& offers, bool projectOpened, bool screenshot, bool startScreen,
                   bool noticeShowing) {
  // A screenshot run must not even set the snapshot aside: the files stay for the next real start.
  std::vector<RecoverySnapshot> waiting;
  if (!screenshot) {
    // Only one run at a time sets aside and offers what ended runs left; a run started while
    // another holds that right takes a slot of its own and leaves everything else alone.
    const bool room = saver.HoldWaitingRoom();
    static_cast<void>(saver.HoldRunFiles(room));
    saver.ClearUnfinishedWrites();
    if (room) {
      static_cast<void>(saver.SetAsideEndedRuns());
      // Every snapshot still waiting is offered, not only one set aside just now: one put off
      // at an earlier start waits for its answer as long as it takes.
      if (!projectOpened) waiting = saver.WaitingSnapshots();
    }
    if (waiting.empty()) saver.ReleaseWaitingRoom();
  }
  OfferStartupQuestions(offers, std::move(waiting), startScreen, noticeShowing);
}

ExitKeeping SettleRecoveryAtExit(Autosaver& saver, const Document& film, const std::string& projectPath, bool unsaved,
                                 bool quitAsked) {
  ExitKeeping kept;
  if (quitAsked || !unsaved) {
    saver.Clear();
    return kept;
  }
  kept.needed = true;
  // Nobody was asked about the work: what the next start offers must be the film as it is now,
  // not the last autosave (or nothing, before the first).
  kept.status = saver.WriteBeforeExit(film, projectPath, kExitSnapshotWait, &kept.fault);
  if (kept.status == kOk) {
    saver.MarkKeptAtExit(true);
    kept.keptAt = saver.ArchivePath();
    return kept;
  }
  // The folder cannot hold it (a full disk, a folder gone read-only): the user's own folder may.
  SaveFault spareFault = SaveFault::kNone;
  if (!saver.SpareFolder().empty() &&
      saver.KeepInSpareAtExit(film, projectPath, kExitSnapshotWait, kept.keptAt, &spareFault) == kOk) {
    kept.spare = true;
    kept.status = kOk;
    std::fprintf(stderr, "[app] %s\n", ExitKeepingWords(kept, saver.Folder()).c_str());
    std::fflush(stderr);
    return kept;
  }
  kept.autosaveKept = saver.RecoveryExists();
  saver.MarkKeptAtExit(false);
  kept.notedIn = saver.NoteExitLoss(ExitLossNote{kept.fault, kept.autosaveKept, projectPath});
  std::fprintf(stderr, "[app] %s\n", ExitKeepingWords(kept, saver.Folder()).c_str());
  std::fflush(stderr);
  return kept;
}

std::string ExitKeepingWords(const ExitKeeping& kept, const std::string& folder) {
  if (!kept.needed || (kept.status == kOk && !kept.spare)) return {};
  std::string why = SaveFaultText(kept.fault);
  if (why.empty()) why = "it could not be written";
  if (kept.spare) return "the unsaved work was kept in " + kept.keptAt + ": " + folder + " could not hold it (" + why + ")";
  std::string text = "the unsaved work could not be kept at exit: " + why + "; ";
  text += kept.autosaveKept ? "the last autosave is kept, without the changes after it"
                            : "nothing of it is kept";
  if (kept.notedIn.empty()) text += " (and no note of it could be left for the next start)";
  return text;
}

std::string ExitLossText(const std::vector<ExitLossNote>& notes) {
  std::string text;
  for (const ExitLossNote& note : notes) {
    if (!text.empty()) text += "\n\n";
    const std::string film =
        note.projectPath.empty() ? std::string("a film never saved") : ProjectDisplayName(note.projectPath);
    std::string why = SaveFaultText(note.fault);
    if (why.empty()) why = "it could not be written";
    if (note.cutOff)
      why = "Velmo was ended before it had finished writing it (the session ended without waiting, the "
            "program was killed, or the power went)";
    text += "When Velmo last closed, the unsaved work on " + film + " could not be kept: " + why + ".";
    text += note.autosaveKept ? " Its last autosave was kept, without the changes made after it."
                              : " Nothing of that work was kept.";
  }
  return text;
}

bool TellWorkLostAtLastExit(AppState& app, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) Autosaver::NoteCutOffExitWrites(folder, folders);
  const std::vector<ExitLossNote> notes = TakeExitLossNotes(folders);
  if (notes.empty()) return false;
  std::string text = ExitLossText(notes);
  std::printf("[app] unsaved work lost at the last exit told: %s\n", text.c_str());
  std::fflush(stdout);
  // A notice already up (a start argument that could not be opened) keeps its place and says
  // this after its own words: one notice at a time.
  ImportRequests& im = app.requests.imports;
  if (im.importNoticeOpen) im.importNotice += "\n\n" + text;
  else ShowImportNotice(app, std::move(text), "Unsaved Work Lost");
  return true;
}

namespace {

// Cancels a job's walk of the film and waits, at most `limitSeconds`, for its worker to say it
// has ended; the process ends right after, so the worker is not joined.
void CancelAndWait(JobProgress& progress, const std::atomic<std::uint8_t>& done, double limitSeconds) {
  progress.cancel.store(1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (done.load() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void KeepWorkBeforeTheEnd(void* context) {
  AppState& app = *static_cast<AppState*>(context);
  if (app.Unsaved()) {
    const Status written = app.autosaver.WriteBeforeExit(app.editor.document, app.projectPath, kExitSnapshotWait);
    std::fprintf(stderr, "[doc] the unsaved work %s %s\n", written == kOk ? "was kept in" : "could not be written to",
                 app.autosaver.ArchivePath().c_str());
    std::fflush(stderr);
  }
  if (app.saveJob) CancelAndWait(app.saveJob->progress, app.saveJob->done, kExitJobSeconds);
  if (app.exportJob) CancelAndWait(app.exportJob->progress, app.exportJob->done, kExitJobSeconds);
}

}  // namespace

void KeepWorkWhenTheGuardTrips(AppState* app) {
  if (app == nullptr) SetGuardKeeper(nullptr, nullptr);
  else SetGuardKeeper(KeepWorkBeforeTheEnd, app);
}

}  // namespace velmo
