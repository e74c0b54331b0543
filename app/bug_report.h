#pragma once
// Report a Bug: one stored ZIP on the user's Desktop with a note in their words, the start-up
// report of the running device, the pen log, a screenshot of the program and, when they agree,
// the project file; then the folder that holds it is opened.
//
// The request is accepted among the frame's actions (PrepareBugReport). After the frame is drawn
// and before it is presented (SaveBugReport), one frame later when a screenshot is wanted so that
// it shows the program without the dialog, the screenshot and the device report are taken and
// the archive is written on its own thread; a later frame collects the outcome. The archive is
// written under a temporary name and put in place only when complete; the note lists only the
// files that really went in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/app_state.h"
#include "io/save_fault.h"
#include "platform/local_time.h"
#include "platform/renderer.h"

namespace velmo {

// What went into an archive, for its note.
struct BugReportContents {
  bool penLog = false;
  bool screenshot = false;
  bool projectWanted = false;  // the user asked for the project
  bool project = false;        // and its bytes went in
  bool projectSaved = false;   // the film has a file (projectPath is not empty)
};

// "velmo-report-b348-20261212-182501.zip"
std::string BugReportFileName(int buildNumber, const LocalTime& time);

// The note, report.txt: `title` is the program's build identifier, `filed` the local time.
std::string BugReportNote(const std::string& title, const std::string& filed, const std::string& userText,
                          const BugReportContents& contents);

// Writes the archive at `zipPath` (through a temporary of its own beside it, CreateTemporaryBeside).
// `running` describes the device
// in doctor.txt (null: the report probes one of its own) and `plugins` the loaded plug-ins (null:
// the report loads its own); `screenshot` may be null. kOk, or the status of the step that
// failed, with nothing left at the path or beside it.
Status BuildBugReportZip(const Renderer* running, const std::string& projectPath, const Image* screenshot,
                         const BugReportRequest& request, const std::string& zipPath,
                         const PluginRegistry* plugins = nullptr);

// The same, with the device report already written (`doctor`): what the report's thread runs.
Status WriteBugReportZip(const std::string& doctor, const std::string& projectPath, const Image* screenshot,
                         const BugReportRequest& request, const std::string& zipPath, SaveFault* fault = nullptr,
                         std::string* detail = nullptr);

// What the window says of a report that could not be written at `path`: the file, why, and that
// nothing was left there; `detail` as WriteFailureText's.
std::string BugReportFailureText(const std::string& path, SaveFault fault, const std::string& detail = {});

// Per frame, among the actions: accepts reportRequested (a request made while a report is on its
// way waits for it).
void PrepareBugReport(AppState& app);

// The report written now, on the calling thread, from the dialog's fields, with the picture this
// frame has drawn (`renderer` may be null: no screenshot, and the device report probes one of its
// own): for a caller that answers only once the report has landed, as the bridge does between
// drawing and presenting. It is told as the dialog's report is (the dialog's message, a notice on
// failure, the folder opened with `openFolder` when given). The caller makes sure no report and
// no save is on its way (BugReportBusy). kOk, or the status of the step that failed, with
// `fault` saying why; the report's path is then in the dialog's reportPath.
Status WriteBugReportNow(AppState& app, Renderer* renderer, const std::function<bool(const std::string&)>& openFolder,
                         SaveFault* fault);

// Why a report cannot be written right now ("a report is already on its way", "a save is
// running"), or empty when it can.
std::string BugReportBusy(const AppState& app);

// Per frame, after drawing and before presenting: starts writing a pending report (not while a
// save runs), or collects a written one, says how it went and opens its folder with
// `openFolder` (the system's file browser by default).
void SaveBugReport(AppState& app, Renderer& renderer);
void SaveBugReport(AppState& app, Renderer& renderer, const std::function<bool(const std::string&)>& openFolder);

}  // namespace velmo
