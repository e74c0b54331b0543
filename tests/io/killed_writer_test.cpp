// A writer killed midway (SIGKILL to a child process stopped inside the write) leaves its
// temporary; the next write of the target, or for the snapshots the next start, takes it, while
// a writer still running at that moment keeps its own. One row per kind of file the program writes.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "io/autosave.h"
#include "io/gif_exporter.h"
#include "io/pdf_writer.h"
#include "io/png_io.h"
#include "io/png_sequence_exporter.h"
#include "io/project_io.h"
#include "io/replace_file.h"
#include "io/staged_file.h"
#include "io/temporary_sweep.h"
#include "io/wav_io.h"
#include "model/document.h"
#include "platform/file_ops.h"
#include "platform/path_ops.h"
#include "tests/io/scratch_dir.h"

namespace velmo {
namespace {

Document& KilledWriterFilm() {
  static Document doc = [] {
    Document d;
    static_cast<void>(d.SetCanvasSize(8, 8));
    d.AddLayer("ink");
    return d;
  }();
  return doc;
}

Image KilledWriterFrame() {
  Image img;
  img.width = 8;
  img.height = 8;
  img.pixels.assign(8 * 8 * 4, 200);
  return img;
}

// A start of the editor as far as the snapshots go (app/startup.cpp OfferRecovery).
void StartOverAfterKill(const std::string& folder, const std::string& spare) {
  Autosaver saver(folder);
  if (!spare.empty()) saver.UseSpareFolder(spare);
  const bool room = saver.HoldWaitingRoom();
  static_cast<void>(saver.HoldRunFiles(room));
  saver.ClearUnfinishedWrites();
  if (room) static_cast<void>(saver.SetAsideEndedRuns());
}

// A writer's part the program names a temporary for: one row.
struct KilledWriterKind {
  const char* name;
  const char* stopAt;  // the child stops at the first temporary whose name holds this
  // The write, in `dir`: run by the child, which stops in it, and again as "the next" one.
  std::function<void(const std::string& dir)> write;
  // What follows a killed write: the next write of the target, or the next start.
  std::function<void(const std::string& dir)> next;
};

std::vector<KilledWriterKind> KilledWriterKinds() {
  const auto same = [](std::function<void(const std::string&)> f) { return f; };
  const auto start = [](const std::string& dir) { StartOverAfterKill(dir + "/program", dir + "/state"); };
  const auto exitSnapshot = [](const std::string& dir) {
    Autosaver saver(dir + "/program");
    static_cast<void>(saver.HoldRunFiles(true));
    static_cast<void>(saver.WriteBeforeExit(KilledWriterFilm(), "/films/a.velmo"));
  };
  const auto keptInState = [](const std::string& dir) {
    Autosaver saver(dir + "/program");
    saver.UseSpareFolder(dir + "/state");
    static_cast<void>(saver.HoldRunFiles(true));
    std::string keptAt;
    static_cast<void>(saver.KeepInSpareAtExit(KilledWriterFilm(), "/films/a.velmo", {}, keptAt));
  };
  const auto keptMark = [](const std::string& dir) {
    RecoverySnapshot kept;
    kept.archive = dir + "/program/recover-kept-3.velmo";
    kept.markFile = dir + "/program/recover-kept-3.closed";
    static_cast<void>(testing::WriteWhole(kept.archive, "kept"));
    Autosaver::MarkSnapshot(kept, SnapshotStory::kPutOff);
  };
  const auto gif = [](const std::string& dir) {
    GifExporter gif;
    if (gif.Begin(dir + "/walk.gif", 8, 8, 12.0) == kOk && gif.AddFrame(KilledWriterFrame()) == kOk)
      static_cast<void>(gif.Finish());
  };
  const auto sequence = [](const std::string& dir) {
    PngSequenceExporter seq;
    if (seq.Begin(dir + "/frames", 8, 8, 12.0) != kOk) return;
    for (int i = 0; i < 3; ++i)
      if (seq.AddFrame(KilledWriterFrame()) != kOk) return;
    static_cast<void>(seq.Finish());
  };
  const auto sheet = [](const std::string& dir) {
    PdfWriter pdf;
    pdf.AddPage(200, 200);
    pdf.Line(0, 0, 100, 100, 1, 0);
    static_cast<void>(pdf.Write(dir + "/sheet.pdf"));
  };
  // As the video exporter asks for the encoder's file (a target without an extension takes the
  // encoder's) and for its sound beside the target.
  const auto video = [](const std::string& dir) {
    StagedFile f;
    if (f.Create(dir + "/walk", "mp4") == kOk && f.CloseFile()) static_cast<void>(f.Commit());
  };
  const auto videoSound = [](const std::string& dir) {
    StagedFile f;
    if (f.Create(dir + "/walk.mp4.audio.wav") == kOk) f.Discard();
  };
  const auto wav = [](const std::string& dir) {
    static_cast<void>(SaveWavFile(dir + "/voice.wav", 8000, 1, std::vector<std::int16_t>(64, 3)));
  };
  const auto prefs = [](const std::string& dir) {
    WholeFileOptions text;
    text.text = true;
    static_cast<void>(WriteWholeFile(dir + "/prefs.ini", "[view]\nzoom=2\n", text));
  };
  const auto shot = [](const std::string& dir) { static_cast<void>(SavePng(dir + "/shot.png", KilledWriterFrame())); };
  const auto save = [](const std::string& dir) { static_cast<void>(SaveProject(KilledWriterFilm(), dir + "/film.velmo", nullptr)); };
  return {
      {"project save", "film.velmo.", save, same(save)},
      {"exit snapshot, program folder (a second run: slot 2)", ".velmo.", exitSnapshot, start},
      {"snapshot's project path", ".path.", exitSnapshot, start},
      {"exit snapshot kept in the state folder", ".velmo.", keptInState, start},
      {"mark of a kept snapshot", "recover-kept-3.closed.", keptMark, start},
      {"GIF export", "walk.partial-", gif, same(gif)},
      {"PNG sequence, second frame", "0002.partial-", sequence, same(sequence)},
      {"X-Sheet", "sheet.partial-", sheet, same(sheet)},
      {"video", "walk.partial-", video, same(video)},
      {"video's sound", "walk.mp4.audio.partial-", videoSound, same(videoSound)},
      {"WAV export", "voice.wav.", wav, same(wav)},
      {"whole file (prefs.ini)", "prefs.ini.", prefs, same(prefs)},
      {"picture (a shot)", "shot.png.", shot, same(shot)},
  };
}

// Every writer's temporary under `dir`, a folder deep.
std::vector<std::string> KilledWriterLeftovers(const std::string& dir) {
  std::vector<std::string> found;
  std::vector<std::string> names;
  if (!ListFolder(dir, names)) return found;
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    if (QueryPath(path) == PathKind::kFolder) {
      for (std::string& inner : KilledWriterLeftovers(path)) found.push_back(std::move(inner));
    } else if (!TargetNameOfTemporary(name).empty()) {
      found.push_back(path);
    }
  }
  return found;
}

// A child process that runs `kind.write` and stops, as a kill would find it, once it holds the
// temporary it stops at. Its pid, and the temporary's path in `temporary`; -1 when it ended first.
pid_t StartWriterStoppedMidway(const KilledWriterKind& kind, const std::string& dir, std::string& temporary) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    const std::string stopAt = kind.stopAt;
    SetTemporaryMadeHookForTests([&](const std::string& path) {
      if (FileNameOf(path).find(stopAt) == std::string::npos) return;
      const std::string line = path + "\n";
      if (::write(pipeEnds[1], line.data(), line.size()) != ssize_t(line.size())) ::_exit(3);
      for (;;) ::pause();  // until the kill
    });
    kind.write(dir);
    ::_exit(2);  // never stopped: the row names a temporary this write does not make
  }
  ::close(pipeEnds[1]);
  temporary.clear();
  char c = 0;
  // Ends with the child's line, or at its exit (the pipe closes): no clock involved.
  while (::read(pipeEnds[0], &c, 1) == 1 && c != '\n') temporary += c;
  ::close(pipeEnds[0]);
  if (c != '\n' || child < 0) {
    if (child > 0) ::waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

// A stopped writer, killed at the latest when the test leaves it behind.
class WriterStoppedMidway {
 public:
  WriterStoppedMidway(const KilledWriterKind& kind, const std::string& dir) : pid_(StartWriterStoppedMidway(kind, dir, temporary_)) {}
  ~WriterStoppedMidway() { Kill(); }
  WriterStoppedMidway(const WriterStoppedMidway&) = delete;
  WriterStoppedMidway& operator=(const WriterStoppedMidway&) = delete;
  bool stopped() const { return pid_ > 0; }
  const std::string& temporary() const { return temporary_; }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::string temporary_;
  pid_t pid_;
};

TEST(KilledWriter, TheNextWriteOrStartTakesItsTemporaryAndLeavesALiveOnesAlone) {
  for (const KilledWriterKind& kind : KilledWriterKinds()) {
    SCOPED_TRACE(kind.name);
    testing::ScratchDir dir("killed");
    ASSERT_TRUE(MakeFolder(dir.File("program")));
    ASSERT_TRUE(MakeFolder(dir.File("state")));
    // One writer still running, and one killed midway beside it.
    WriterStoppedMidway running(kind, dir.path());
    ASSERT_TRUE(running.stopped()) << "the writer never made its temporary";
    WriterStoppedMidway killed(kind, dir.path());
    ASSERT_TRUE(killed.stopped());
    killed.Kill();
    ASSERT_EQ(QueryPath(killed.temporary()), PathKind::kFile);

    kind.next(dir.path());
    EXPECT_EQ(QueryPath(killed.temporary()), PathKind::kMissing) << "a killed writer's temporary stayed";
    EXPECT_EQ(QueryPath(running.temporary()), PathKind::kFile) << "a running writer's temporary was taken";

    running.Kill();
    kind.next(dir.path());
    EXPECT_EQ(KilledWriterLeftovers(dir.path()), std::vector<std::string>{});
  }
}

TEST(KilledWriter, TheSweepTakesOnlyTheWritersOwnForms) {
  testing::ScratchDir dir("killed");
  const std::string target = dir.File("film.velmo");
  // The user's files that merely look alike, and one dead temporary of each form.
  const std::vector<std::string> users = {"film.velmo.saving", "film.velmo.0123456789ABCDEF.saving",
                                          "film.velmo.0123456789abcde.saving", "film.velmo.0123456789abcdef.saving.bak",
                                          "film.partial-0123abcd.velmo.old", "recover-begun", "film.velmo.bak"};
  for (const std::string& name : users) ASSERT_TRUE(testing::WriteWhole(dir.File(name), "the user's"));
  ASSERT_TRUE(testing::WriteWhole(dir.File("film.velmo.0123456789abcdef.saving"), "dead"));
  ASSERT_TRUE(testing::WriteWhole(dir.File("film.partial-0123abcd.velmo"), "dead"));
  EXPECT_EQ(SweepDeadTemporaries(target), 2);
  for (const std::string& name : users) EXPECT_EQ(testing::ReadWhole(dir.File(name)), "the user's") << name;
}

}  // namespace
}  // namespace velmo

#endif  // !defined(_WIN32)
