#pragma once
// The steps of the editor's start that need no window: preferences, the first film, the brush
// library, the project named on the command line and the recovery offer. RunApp runs them in
// this order; each is a plain function so a test can run it on its own.

#include <string>
#include <vector>

#include "editor/app_state.h"
#include "io/exit_loss_note.h"

namespace velmo {

// Reads `prefsPath` over the factory values and applies them. When the file existed and was
// written by another build, What's New is offered; whenever the stored build differs, the new
// build number is stored and the file is written at once.
void LoadStartupPrefs(AppState& app, const std::string& prefsPath);

// The demo film (its drawing "A1" becomes the stroke cel) or the default film at the preferred
// size and rate; the view is fitted to it.
Status BuildFirstDocument(AppState& app, bool demo);

// Installs the built-in brushes that are missing, loads the library and takes the pen from its
// first preset and the eraser from its first eraser preset; the pen starts in dark ink.
void SetUpBrushes(AppState& app, const std::string& brushFolder);

// Loads a project on this thread and adopts it; prints "[app] open ok|FAILED -> <path>".
bool OpenStartupProject(AppState& app, const std::string& path);

// At a normal exit: the live pen and eraser go back into the library at their indices and the
// library is written; a failure is reported, never silently dropped.
void StoreBrushesAtExit(AppState& app);

// The crash-recovery check: this run takes recovery files of its own; the snapshots that runs
// which have ended left are set aside (where this run's autosaves and exit cannot reach them)
// and, when no project was opened, every waiting snapshot is offered, worded for how it came to
// wait; the start screen, when asked for, waits for the answers. While another live run offers
// snapshots this one offers none. A screenshot run leaves the recovery files alone and offers
// nothing.
// `noticeShowing`: a notice is up already (a start argument that could not be opened), and the
// first offer waits until it is closed.
void OfferRecovery(Autosaver& saver, StartupOffers& offers, bool projectOpened, bool screenshot,
                   bool startScreen = false, bool noticeShowing = false);
// At the end of a run (not a screenshot run): a quit the user was asked about, or nothing
// unsaved, needs no recovery; otherwise (a bridge "quit", a stop from outside) the snapshot is
// all that is left of the work: the film is written into it first (while the write keeps
// moving, io/exit_write_watch.h), and it stays, marked as kept by a run that ended in order, or,
// when the write could not finish, as the last autosave without the changes after it.
// Where the recovery folder cannot hold it (a full disk), the film is written into the saver's
// spare folder instead (Autosaver::UseSpareFolder). Whatever could not be kept is recorded in a
// loss note (io/exit_loss_note.h) in whichever folder takes it, for the next start to tell. The
// write is marked as begun before it begins and the mark goes once the outcome is on disk, so an
// exit cut off midway is told too.
inline constexpr ExitWait kExitSnapshotWait{};
// How long the end of a run waits for a cancelled save or export to take its file away.
inline constexpr double kExitJobSeconds = 20.0;
struct ExitKeeping {
  bool needed = false;                 // unsaved work nobody was asked about
  Status status = kOk;                 // kOk: the work is in `keptAt`
  SaveFault fault = SaveFault::kNone;  // why it could not be kept
  std::string keptAt;                  // the snapshot that holds the work
  bool spare = false;                  // `keptAt` is in the spare folder
  bool autosaveKept = false;           // not kept, but the last autosave stays without the later changes
  std::string notedIn;                 // the folder of the loss note; empty when none took it
};
ExitKeeping SettleRecoveryAtExit(Autosaver& saver, const Document& film, const std::string& projectPath, bool unsaved,
                                 bool quitAsked);
// What became of the work, in words, for the console and the bridge's "quit"; empty when it was
// kept where it always is, or when nothing needed keeping.
std::string ExitKeepingWords(const ExitKeeping& kept, const std::string& folder);
// The notice of the work earlier exits could not keep, from their loss notes in `folders` (each
// note is read once): which film, why, and whether an autosave of it is offered. An exit write
// that an ended run began and never finished (its mark, io/exit_write_mark.h) is noted first, as
// cut off. False and nothing shown when there is none.
bool TellWorkLostAtLastExit(AppState& app, const std::vector<std::string>& folders);
// The notice's words for those notes.
std::string ExitLossText(const std::vector<ExitLossNote>& notes);
// Installs what the mutation guard runs before it ends the process (model/reader_guard.h): were
// an edit ever to reach the film while a save, an export or an autosave walks it, the unsaved
// film is first written into the recovery snapshot (within kExitSnapshotWait), so the next start
// offers it, and then a save or export under way is cancelled and waited for (kExitJobSeconds at
// most), so it takes its half-written file away. Null takes the keeper away.
void KeepWorkWhenTheGuardTrips(AppState* app);
// The title bar's text: the product, "*" while there are unsaved changes, and the film's name.
std::string WindowTitle(const AppState& app);

}  // namespace velmo
