/*
 * Turns the dialog's fields into a report archive and brings the outcome back to the dialog.
 * PrepareBugReport freezes a request and marks it pending; SaveBugReport, called once per frame,
 * then lets the wait run out, starts a thread or collects a finished one. The thread and the main
 * loop meet in app.bugReportJob, while everything the dialog shows sits in app.requests.bugReport.
 * WriteBugReportNow takes the same steps in one call without a thread, and both ways end in
 * FinishBugReport, which clears the pending mark.
 */
#include "app/bug_report.h"

#include "editor/write_failure.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "app/product.h"
#include "editor/startup_report.h"
#include "editor/utf8_cut.h"
#include "editor/write_failure.h"
#include "io/checked_archive_writer.h"
#include "io/png_io.h"
#include "io/read_file.h"
#include "platform/file_dialogs.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "platform/paths.h"
#include "platform/main_loop_wake.h"

namespace velmo {
namespace {

constexpr std::uint64_t kPenLogMaxBytes = 64ull << 20;
// 0xF0000000 is 3.75 GiB, which leaves 256 MiB below the 4 GiB limit of ZIP's 32-bit sizes and
// offsets; the pen log's own limit takes 64 MiB of that.
constexpr std::uint64_t kProjectMaxBytes = 0xF0000000ull;  // what a ZIP without ZIP64 can carry with the rest
constexpr const char* kPenLogName = "velmo-pen.txt";

// The compact form goes into file names, so it has no colons or spaces, which Windows or a shell
// would trip over: 20261212-182501. The other form, 2026-12-12 18:25:01, is for reading in the
// note. Both fit the 32 bytes with four-digit years, and snprintf would cut a longer text instead
// of overrunning.
std::string TimeText(const LocalTime& t, bool compact) {
  char text[32];
  if (compact)
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", int(t.year), int(t.month), int(t.day),
                  int(t.hour), int(t.minute), int(t.second));
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", int(t.year), int(t.month), int(t.day),
                  int(t.hour), int(t.minute), int(t.second));
  return text;
}

// The pen log: beside the program when it could be kept there, else in the temporary folder.
bool ReadPenLog(std::vector<std::uint8_t>& bytes) {
  // An empty log counts as none, so an empty file beside the program does not hide a filled one in
  // the temporary folder.
  for (const std::string& path : {DataFilePath(kPenLogName), TempFolder() + PathSeparator() + kPenLogName}) {
    if (ReadWholeFile(path, kPenLogMaxBytes, bytes) == ReadFileResult::kOk && !bytes.empty()) return true;
  }
  // Whatever the last attempt left in the vector is dropped, so false comes with no bytes.
  bytes.clear();
  return false;
}

// Accepts either separator, since a Windows path may mix them: "C:\a/b.zip" gives "C:\a". A bare
// file name gives an empty string, which FinishBugReport takes as no folder to open.
std::string FolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::string BugReportFileName(int buildNumber, const LocalTime& time) {
  return "velmo-report-b" + std::to_string(buildNumber) + "-" + TimeText(time, true) + ".zip";
}

// Builds the text from its arguments alone, with no clock or file access, so the same input gives
// the same note. Its list is only as true as the flags in `contents`, which the caller must settle
// first.
std::string BugReportNote(const std::string& title, const std::string& filed, const std::string& userText,
                          const BugReportContents& contents) {
  std::string note;
  note += "Velmo bug report\n";
  note += "================\n";
  note += title + "\n";
  note += "filed " + filed + " (local)\n\n";
  note += "--- what happened (their words) ---\n";
  if (userText.empty()) {
    note += "(they didn't say)\n";
  } else {
    note += userText;
    // The line break is added only when the text lacks one, so the blank line that follows looks
    // the same either way.
    if (userText.back() != '\n') note += "\n";
  }
  note += "\n";
  note += "--- what's in this zip ---\n";
  note += "  report.txt      this note\n";
  note += "  doctor.txt      the machine, and the graphics device Velmo is running on\n";
  if (contents.penLog) note += "  pen.txt         the tablet/pen log this build kept\n";
  if (contents.screenshot) note += "  screenshot.png  the app the moment they reached for this menu\n";
  // Someone who left the project out reads nothing about it. For the others, an unsaved film is
  // told apart from an unreadable file, because `project` is false in both cases.
  if (contents.projectWanted) {
    if (contents.project)
      note += "  document.velmo  their project, exactly as it sits on disk\n";
    else if (!contents.projectSaved)
      note += "  (project not included - it hasn't been saved to a file yet)\n";
    else
      note += "  (project not included - its file could not be read)\n";
  }
  return note;
}

Status BuildBugReportZip(const Renderer* running, const std::string& projectPath, const Image* screenshot,
                         const BugReportRequest& request, const std::string& zipPath,
                         const PluginRegistry* plugins) {
  std::string doctor;
  BuildStartupReport(doctor, running, plugins);
  return WriteBugReportZip(doctor, projectPath, screenshot, request, zipPath);
}

// Works only from its arguments and never sees AppState, which is what lets StartBugReport run it
// off the main thread. A missing pen log, picture or project does not fail the report; only a
// failure of the archive itself does.
Status WriteBugReportZip(const std::string& doctor, const std::string& projectPath, const Image* screenshot,
                         const BugReportRequest& request, const std::string& zipPath, SaveFault* fault,
                         std::string* detail) {
  const std::string filed = TimeText(LocalTimeNow(), false);

  // Everything is gathered first, so the note names exactly what goes in.
  BugReportContents contents;
  std::vector<std::uint8_t> penLog;
  if (request.includePenLog) contents.penLog = ReadPenLog(penLog);
  std::vector<std::uint8_t> png;
  // A picture without pixels or one that fails to encode is left out, and the flag stays false so
  // that the note does not promise it.
  if (screenshot && screenshot->width > 0 && screenshot->height > 0 && EncodePng(*screenshot, png) == kOk)
    contents.screenshot = true;
  std::vector<std::uint8_t> project;
  contents.projectWanted = request.includeProject;
  contents.projectSaved = !projectPath.empty();
  if (request.includeProject && contents.projectSaved)
    contents.project = ReadWholeFile(projectPath, kProjectMaxBytes, project) == ReadFileResult::kOk;
  const std::string note = BugReportNote(BuildId(), filed, request.text, contents);

  // Through the writer: a link is written where it leads, and nothing is left on failure.
  if (fault) *fault = SaveFault::kNone;
  CheckedArchiveWriter zip;
  Status status = zip.Open(zipPath);
  if (status != kOk) {
    if (fault) *fault = zip.Fault();
    return status;
  }
  // After the first failure the remaining entries are skipped, so `status` keeps the error that
  // came first and Finish is not reached.
  auto add = [&](const char* name, const void* data, std::size_t size) {
    if (status == kOk) status = zip.AddEntry(name, data, size);
  };
  add("report.txt", note.data(), note.size());
  add("doctor.txt", doctor.data(), doctor.size());
  if (contents.penLog) add("pen.txt", penLog.data(), penLog.size());
  if (contents.screenshot) add("screenshot.png", png.data(), png.size());
  if (contents.project) add("document.velmo", project.data(), project.size());
  if (status == kOk) status = zip.Finish();
  if (status != kOk) {
    // The cause is taken from the writer before Close, so it does not depend on what closing
    // leaves behind.
    if (fault) *fault = zip.Fault();
    if (detail) *detail = zip.ReadBackCause();
    zip.Close();  // ours alone: nothing else at that path is touched
    return status;
  }
  return kOk;
}

std::string BugReportFailureText(const std::string& path, SaveFault fault, const std::string& detail) {
  // The folder is named: it is the one that failed, so no other is suggested in its place.
  return WriteFailureText("write the report", path, fault,
                          "Nothing was written in " + FolderOf(path) + "; the report can be written again once it can take it.",
                          detail);
}

void PrepareBugReport(AppState& app) {
  BugReportState& b = app.requests.bugReport;
  // Returning here leaves reportRequested set, so the request is looked at again each frame until
  // FinishBugReport clears reportPending.
  if (!b.reportRequested || b.reportPending) return;  // a second request waits for the first report
  b.reportRequested = false;
  const std::string name = BugReportFileName(kBuildNumber, LocalTimeNow());
  // The fields are copied, so typing or ticking boxes in the dialog after this point does not
  // change the report under way.
  b.reportRequest.text = CutUtf8(b.reportText, std::size_t(kReportTextBytes - 1));
  b.reportRequest.includeScreenshot = b.reportIncludeScreenshot;
  b.reportRequest.includeProject = b.reportIncludeProject;
  b.reportRequest.includePenLog = b.reportIncludePenLog;
  b.reportPath = DesktopFolder() + PathSeparator() + name;
  b.reportPending = true;
  // With a screenshot, SaveBugReport takes the 1 down to 0 and returns, and its next call starts
  // the report. With 0 it can start at its first call.
  b.reportWaitFrames = b.reportRequest.includeScreenshot ? 1 : 0;
}

void SaveBugReport(AppState& app, Renderer& renderer) { SaveBugReport(app, renderer, &ShellOpen); }

namespace {

// Takes what the archive needs from this frame and starts the thread that writes it.
void StartBugReport(AppState& app, Renderer& renderer) {
  const BugReportState& b = app.requests.bugReport;
  auto shot = std::make_unique<Image>();
  // A failed read of the back buffer ends as a null picture, and the report goes on without one.
  if (!b.reportRequest.includeScreenshot || renderer.ReadBackbuffer(*shot) != kOk) shot.reset();
  std::string doctor;
  BuildStartupReport(doctor, &renderer, &app.pluginRegistry);  // the renderer is the UI thread's

  auto job = std::make_unique<BugReportJob>();
  // The thread writes its results through this pointer. Moving the unique_ptr into `app` does not
  // move the job itself, so the address holds, but the job must not be destroyed before the thread
  // is joined.
  BugReportJob* raw = job.get();
  // The paths and the request are captured by value and the larger pieces moved in, so the thread
  // shares nothing with `app` except the job.
  job->thread = std::thread([raw, doctor = std::move(doctor), shot = std::move(shot), project = app.projectPath,
                             request = b.reportRequest, path = b.reportPath] {
    raw->status = WriteBugReportZip(doctor, project, shot.get(), request, path, &raw->fault, &raw->faultDetail);
    // Set last: once the main loop reads 1 here, the status, fault and detail written before it
    // are complete and may be read. The wake follows, so the frame it brings finds the job
    // finished.
    raw->done.store(1);
    WakeMainLoop();
  });
  app.bugReportJob = std::move(job);
  app.requests.bugReport.reportMessage = "Writing the report...";
  app.requests.bugReport.reportDialogOpen = true;
}

void FinishBugReport(AppState& app, Status status, SaveFault fault, const std::string& detail,
                     const std::function<bool(const std::string&)>& openFolder) {
  BugReportState& b = app.requests.bugReport;
  b.reportPending = false;
  if (status != kOk) {
    b.reportMessage = BugReportFailureText(b.reportPath, fault, detail);
    b.reportSaved = false;
    TellWriteFailure(app, b.reportMessage, "Report a Bug");
  } else {
    b.reportMessage = "Saved. Attach this file to your email:\n" + b.reportPath;
    b.reportSaved = true;
    std::printf("[app] bug report %s -> ok\n", b.reportPath.c_str());
    const std::string folder = FolderOf(b.reportPath);
    // The result is ignored on purpose of the message: the report is already saved, whether or not
    // its folder opens.
    if (!folder.empty() && openFolder) static_cast<void>(openFolder(folder));
  }
  std::fflush(stdout);
  b.reportDialogOpen = true;
}

}  // namespace

Status WriteBugReportNow(AppState& app, Renderer* renderer, const std::function<bool(const std::string&)>& openFolder,
                         SaveFault* fault) {
  BugReportState& b = app.requests.bugReport;
  // Goes through PrepareBugReport so that both ways copy the dialog's fields alike. With a report
  // already pending it would return early and leave the older request in place, hence the caller's
  // check with BugReportBusy. The wait count it sets plays no part here, and the next request
  // overwrites it.
  b.reportRequested = true;
  PrepareBugReport(app);
  // No dialog is in this frame's picture: it is the one the report shows.
  Image shot;
  const bool haveShot = renderer && b.reportRequest.includeScreenshot && renderer->ReadBackbuffer(shot) == kOk;
  std::string doctor;
  BuildStartupReport(doctor, renderer, &app.pluginRegistry);
  SaveFault why = SaveFault::kNone;
  std::string detail;
  const Status status = WriteBugReportZip(doctor, app.projectPath, haveShot ? &shot : nullptr, b.reportRequest,
                                          b.reportPath, &why, &detail);
  FinishBugReport(app, status, why, detail, openFolder);
  if (fault) *fault = why;
  return status;
}

std::string BugReportBusy(const AppState& app) {
  const BugReportState& b = app.requests.bugReport;
  // reportPending covers the time from acceptance to outcome, including the frames before a job
  // exists.
  if (b.reportPending || app.bugReportJob) return "a report is already on its way";
  // The report may read the project file that a save is replacing.
  if (app.saveJob) return "a save is running";
  return {};
}

void SaveBugReport(AppState& app, Renderer& renderer, const std::function<bool(const std::string&)>& openFolder) {
  BugReportState& b = app.requests.bugReport;
  if (app.bugReportJob) {
    // Asking first keeps the frame from stalling on a long write; the join below then waits only
    // for the thread's last few steps.
    if (!app.bugReportJob->done.load()) return;
    app.bugReportJob->thread.join();
    // The results are copied out because the reset destroys the job that holds them.
    const Status status = app.bugReportJob->status;
    const SaveFault fault = app.bugReportJob->fault;
    const std::string detail = app.bugReportJob->faultDetail;
    app.bugReportJob.reset();
    FinishBugReport(app, status, fault, detail, openFolder);
    return;
  }
  if (!b.reportPending) return;
  if (b.reportWaitFrames >= 1) {
    --b.reportWaitFrames;
    return;
  }
  // A save may be replacing the project file the report would read.
  if (app.saveJob) return;
  // The returns above leave reportPending set, so a report held up by a save is tried again each
  // frame. StartBugReport fills bugReportJob, which sends the following calls to the collecting
  // branch.
  StartBugReport(app, renderer);
}

}  // namespace velmo
