// A film past 4 GiB through the running editor, as an artist's would go: the editor opens a film
// of grainy 1754 x 1240 drawings (written here with the library, at the snapshot's quick effort,
// which is the fastest way to have it), saves it with its own Save As under a new name (ZIP64),
// opens that file again, then keeps an unsaved change at its exit (the exit snapshot, the
// autosave's own writer) and restores it at the next start. Each step is judged by the editor's
// own signals: its log lines ("[app] save ok -> ..."), the state's unsaved flag and notice, and
// the film's print and frame count, which must come back as they were before the save.
//
//   velmo_bench_big_film_editor [--frames N] [--dir FOLDER] [--unzip]
//
// Figures: the project's size; the save, open, exit-snapshot and restore times; the editor's
// resident memory before, at its peak during, and after the open (its own /proc counters, the peak
// reset before the open); the cels' memory as the editor counts it; and the longest the editor
// took to answer a bridge ping during the save and during the open (it answers from its frame, so
// that is how long the window stood still). --unzip also runs `unzip -t` over the saved project.
// `make bench` runs it with no arguments: 24 frames, the same walk in seconds. The film past
// 4 GiB is --frames 520 (a project of about 4.5 GB): the editor then holds about 4.5 GB of cels,
// and twice that for a moment while it opens the saved file over the film it was saved from (the
// film on screen stays until the new one is whole); the bench frees its own copy before the
// editor starts. Disk: the library's film and the saved project at once (about 9 GB), then the
// project and the snapshot; the bench's folder is removed at the end. Needs a display (run under
// tests/with-xvfb) and several minutes:
//
//   tests/with-xvfb build-bench/bench/velmo_bench_big_film_editor --frames 520 --unzip
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/product.h"
#include "bench/bridge_send.h"
#include "bench/grainy_cel.h"
#include "io/png_sequence_exporter.h"
#include "io/project_io.h"
#include "platform/path_ops.h"
#include "platform/paths.h"

namespace velmo::bench {
namespace {

constexpr std::int32_t kW = 1754, kH = 1240;
constexpr double kStepBoundSeconds = 3600.0;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// ---- The film ----

bool WriteFilm(const std::string& path, int frames) {
  Document doc(kW, kH);
  doc.AddLayer("grain");
  Cut* cut = doc.AddCut("01", frames, 0);
  for (int i = 0; i < frames; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    FineGrainCel(cel->raster, std::uint64_t(i) + 1);
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
  return SaveProject(doc, path, nullptr, nullptr, nullptr, nullptr, DeflateEffort::kQuick) == kOk;
}

// A fifth of a second of silence: the small unsaved change the exit snapshot keeps.
bool WriteTone(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  const std::uint32_t rate = 8000, bytes = 3200;
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
      u32(rate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
  const std::vector<char> silence(bytes, 0);
  out.write(silence.data(), std::streamsize(silence.size()));
  return bool(out);
}

// ---- Files and processes ----

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteText(const std::string& path, const std::string& text, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  return chmod(path.c_str(), mode) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, mode_t mode) {
  const std::string bytes = ReadAll(from);
  return !bytes.empty() && WriteText(to, bytes, mode);
}

std::uint64_t FileBytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0;
}

// A field of a process's /proc status ("VmRSS:", "VmHWM:") in MB; 0 when it cannot be read.
double ProcessMb(pid_t pid, const char* field) {
  const std::string status = ReadAll("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find(field);
  return at == std::string::npos ? 0 : std::atof(status.c_str() + at + std::strlen(field)) / 1024.0;
}

// Starts the process's peak (VmHWM) afresh at what it holds now.
void ResetPeak(pid_t pid) {
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// The editor's folder: a copy of the program with the bridge's service, preferences that open
// no start screen over the film, and on its PATH a file dialog that answers `saveAs`.
struct Editor {
  std::string folder, exe, socket, log, bin;
  pid_t pid = -1;

  bool Make(const std::string& root, const std::string& saveAs) {
    folder = root + "/editor";
    exe = folder + "/velmo";
    socket = folder + "/bridge.sock";
    log = folder + "/run.log";
    bin = folder + "/bin";
    if (!MakeFolders(folder + "/plugins/services") || !MakeFolders(bin) || !MakeFolders(folder + "/user-state"))
      return false;
    return WriteText(folder + "/prefs.ini", "[prefs]\nautosave=0\nwhatsnew.build=" + std::to_string(kBuildNumber) + "\n",
                     0600) &&
           WriteText(bin + "/zenity", "#!/bin/sh\necho \"" + saveAs + "\"\n", 0700) &&
           WriteText(bin + "/xdg-open", "#!/bin/sh\nexit 0\n", 0700) && CopyFile(VELMO_EXE, exe, 0700) &&
           CopyFile(VELMO_SOCKBRIDGE, folder + "/plugins/services/sockbridge.so", 0600);
  }

  bool Start(const std::vector<std::string>& args) {
    const std::string path = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    pid = fork();
    if (pid == 0) {
      setenv("VELMO_BRIDGE_SOCKET", socket.c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      setenv("XDG_STATE_HOME", (folder + "/user-state").c_str(), 1);
      setenv("PATH", path.c_str(), 1);
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (fd >= 0) dup2(fd, 1), dup2(fd, 2), close(fd);
      std::vector<std::string> all = {exe, "--bridge", "--size", "1280x800"};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    for (const double until = Now() + 120; Send(socket, "ping") != "ok\n"; Sleep(0.02))
      if (Now() > until || Gone()) return false;
    return true;
  }

  bool Gone() {
    if (pid < 0) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    pid = -1;
    return true;
  }

  void Kill() {
    if (pid < 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  std::string State() const { return Send(socket, "state"); }
  bool Logged(const std::string& line) const { return ReadAll(log).find(line) != std::string::npos; }
};

// ---- The state, read by its keys ----

std::string After(const std::string& state, const std::string& key, std::size_t n) {
  const std::size_t at = state.find(key);
  return at == std::string::npos ? "" : state.substr(at + key.size(), n);
}
int Frames(const std::string& s) { return std::atoi(After(s, "\"frames\": ", 12).c_str()); }
std::string Print(const std::string& s) { return After(s, "\"print\": \"", 16); }
bool Unsaved(const std::string& s) { return After(s, "\"unsaved\": ", 4) == "true"; }
std::string Notice(const std::string& s) {
  const std::string n = After(s, "\"notice\": ", 400);
  return n.rfind("null", 0) == 0 ? "" : n.substr(0, n.find('}') + 1);
}
double Number(const std::string& s, const std::string& key) { return std::atof(After(s, key, 24).c_str()); }

// Waits for one of the log lines, pinging the editor meanwhile; the longest ping answer lands in
// `stall`, the editor's peak VmHWM in `peakMb`. Returns the line that came, or "" when the
// editor ended or the bound passed.
std::string AwaitLog(Editor& e, const std::vector<std::string>& lines, double& stall, double& peakMb) {
  stall = 0;
  peakMb = 0;
  for (const double until = Now() + kStepBoundSeconds; Now() < until; Sleep(0.1)) {
    const double t0 = Now();
    const bool answered = Send(e.socket, "ping") == "ok\n";
    if (answered) stall = std::max(stall, Now() - t0);
    peakMb = std::max(peakMb, ProcessMb(e.pid, "VmHWM:"));
    const std::string log = ReadAll(e.log);
    for (const std::string& line : lines)
      if (log.find(line) != std::string::npos) return line;
    if (e.Gone()) return "";
  }
  return "";
}

// Waits until the state says `want` of itself; returns the state, or "" past the bound.
template <typename Want>
std::string AwaitState(Editor& e, Want want, double bound = 600) {
  for (const double until = Now() + bound; Now() < until; Sleep(0.2)) {
    const std::string s = e.State();
    if (!s.empty() && want(s)) return s;
    if (e.Gone()) return "";
  }
  return "";
}

// Sends a command that starts a long job and waits for its log line, the editor's peak resident
// memory counted afresh from the command; the seconds it took, or -1 when it was refused or failed.
double Drive(Editor& e, const std::string& command, const std::string& ok, const std::string& failed, double& stall,
             double& peakMb) {
  ResetPeak(e.pid);
  const double t0 = Now();
  if (Send(e.socket, command).rfind("queued", 0) != 0) return -1;
  return AwaitLog(e, {ok, failed}, stall, peakMb) == ok ? Now() - t0 : -1;
}

bool Press(Editor& e, const std::string& control) {
  const std::string key = "\"" + control + "\": [";
  double x = 0, y = 0, w = 0, h = 0;
  const std::string s =
      AwaitState(e, [&](const std::string& st) { return st.find(key) != std::string::npos; }, 120);
  if (s.empty() || std::sscanf(After(s, key, 80).c_str(), "%lf, %lf, %lf, %lf", &x, &y, &w, &h) != 4) return false;
  char steps[96];
  std::snprintf(steps, sizeof steps, "hand w 3; m %.0f %.0f; d; u", x + w / 2, y + h / 2);
  if (Send(e.socket, steps).rfind("queued", 0) != 0) return false;
  for (const double until = Now() + 60; Now() < until; Sleep(0.02))
    if (Send(e.socket, "hand") == "queued 0\n") return true;
  return false;
}

int Run(int argc, char** argv) {
  int frames = 24;
  bool unzip = false;
  std::string dir = TempFolder();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) dir = argv[++i];
    else if (!std::strcmp(argv[i], "--unzip")) unzip = true;
    else {
      std::fprintf(stderr, "usage: %s [--frames N] [--dir FOLDER] [--unzip]\n", argv[0]);
      return 2;
    }
  }
  const std::string root = dir + "/velmo-big-film-" + std::to_string(getpid());
  const std::string source = root + "/source.velmo", big = root + "/big.velmo", tone = root + "/tone.wav";
  if (!MakeFolders(root)) return std::fprintf(stderr, "no folder %s\n", root.c_str()), 1;
  Editor e;
  int status = 1;
  const auto fail = [&](const std::string& why) {
    std::printf("FAILED: %s\n--- editor log (tail) ---\n", why.c_str());
    const std::string log = ReadAll(e.log);
    std::printf("%s\n", log.substr(log.size() > 4000 ? log.size() - 4000 : 0).c_str());
    return 1;
  };
  do {
    if (!e.Make(root, big) || !WriteTone(tone)) {
      status = fail("could not make the editor's folder");
      break;
    }
    double t0 = Now();
    if (!WriteFilm(source, frames)) {
      status = fail("the library could not write the film");
      break;
    }
    std::printf("film: %d grainy frames %dx%d written by the library in %.0f s (%.2f GB, quick effort)\n", frames, kW,
                kH, Now() - t0, double(FileBytes(source)) / 1e9);
    std::fflush(stdout);

    // The editor opens the library's film.
    t0 = Now();
    if (!e.Start({source})) {
      status = fail("the editor did not start");
      break;
    }
    double stall = 0, peak = 0;
    const std::string opened = AwaitLog(e, {"[app] open ok -> " + source, "[app] open FAILED"}, stall, peak);
    if (opened.rfind("[app] open ok", 0) != 0) {
      status = fail("the editor did not open the library's film");
      break;
    }
    std::string s = AwaitState(e, [&](const std::string& st) { return Frames(st) == frames && !Unsaved(st); });
    if (s.empty()) {
      status = fail("the opened film does not show its frames");
      break;
    }
    const std::string print = Print(s);
    const double celMb = Number(After(s, "\"memory\": ", 400), "\"total\": ") / (1024.0 * 1024.0);
    std::printf("start on the film: %.0f s; the editor counts %.0f MB of cels (%.1f MB a cel), resident %.0f MB\n",
                Now() - t0, celMb, celMb / frames, ProcessMb(e.pid, "VmRSS:"));
    std::fflush(stdout);

    // Save As through the editor's own dialog: the dialog program answers the new name.
    const double saveSeconds = Drive(e, "hand k ctrl+shift+s", "[app] save ok -> " + big, "[app] save FAILED", stall, peak);
    if (saveSeconds < 0) {
      status = fail("the editor's Save As did not save");
      break;
    }
    s = AwaitState(e, [](const std::string& st) { return !Unsaved(st); }, 60);
    if (s.empty() || !Notice(s).empty()) {
      status = fail("after the save the editor reads unsaved or shows a notice: " + Notice(s));
      break;
    }
    const std::uint64_t bytes = FileBytes(big);
    std::printf("Save As: %.0f s, %llu bytes (%s 4 GiB); longest ping answer during it %.2f s; peak resident %.0f MB\n",
                saveSeconds, static_cast<unsigned long long>(bytes), bytes > (std::uint64_t(1) << 32) ? "past" : "NOT past",
                stall, peak);
    std::fflush(stdout);
    static_cast<void>(RemoveFile(source));  // the library's film is done with; the disk wants the room
    if (unzip) {
      t0 = Now();
      const int rc = std::system(("unzip -tq '" + big + "' > '" + root + "/unzip.log' 2>&1").c_str());
      std::printf("unzip -t: %s in %.0f s: %s", rc == 0 ? "passed" : "FAILED", Now() - t0,
                  ReadAll(root + "/unzip.log").c_str());
      if (rc != 0) break;
    }

    // The saved file opened again, over the film it was saved from.
    const double before = ProcessMb(e.pid, "VmRSS:");
    const double openSeconds = Drive(e, "open " + big, "[app] open ok -> " + big, "[app] open FAILED", stall, peak);
    if (openSeconds < 0) {
      status = fail("the saved project did not open");
      break;
    }
    s = AwaitState(e, [&](const std::string& st) { return Frames(st) == frames; }, 60);
    const double after = ProcessMb(e.pid, "VmRSS:");
    peak = std::max(peak, ProcessMb(e.pid, "VmHWM:"));
    std::printf("open: %.0f s; resident before %.0f MB, peak during %.0f MB, after %.0f MB; longest ping answer %.2f s\n",
                openSeconds, before, peak, after, stall);
    if (s.empty() || Print(s) != print || Unsaved(s) || !Notice(s).empty()) {
      status = fail("the film opened otherwise than it was saved: frames " + std::to_string(Frames(s)) + " print " +
                    Print(s) + " (saved " + print + ") notice " + Notice(s));
      break;
    }
    std::printf("every frame came back: %d frames, print %s\n", frames, print.c_str());
    std::fflush(stdout);

    // An unsaved change, kept at the exit by the autosave's writer, and restored at the next start.
    if (Send(e.socket, "import audio " + tone).rfind("ok", 0) != 0) {
      status = fail("the change was not taken");
      break;
    }
    s = AwaitState(e, [](const std::string& st) { return Unsaved(st); }, 60);
    const std::string changed = Print(s);
    t0 = Now();
    const std::string quit = Send(e.socket, "quit");
    for (const double until = Now() + kStepBoundSeconds; !e.Gone() && Now() < until;) Sleep(0.1);
    const std::string snapshot = e.folder + "/recover.velmo";
    std::printf("exit with the change: %.0f s, answered '%s', snapshot %llu bytes\n", Now() - t0,
                quit.substr(0, quit.find('\n')).c_str(), static_cast<unsigned long long>(FileBytes(snapshot)));
    std::fflush(stdout);
    if (FileBytes(snapshot) == 0) {
      status = fail("the exit kept no snapshot");
      break;
    }
    static_cast<void>(RemoveFile(big));  // the restore reads the snapshot alone
    if (!e.Start({}) || !Press(e, "dialog.recover-dialog.Restore")) {
      status = fail("the next start offered no restore");
      break;
    }
    t0 = Now();
    const std::string restored = AwaitLog(e, {"[app] recover ok -> ", "[app] recover FAILED"}, stall, peak);
    s = AwaitState(e, [&](const std::string& st) { return Frames(st) == frames; }, 60);
    std::printf("restore: %.0f s; longest ping answer %.2f s; resident after %.0f MB\n", Now() - t0, stall, ProcessMb(e.pid, "VmRSS:"));
    if (restored.rfind("[app] recover ok", 0) != 0 || s.empty() || Print(s) != changed) {
      status = fail("the restored film is not the one kept: print " + Print(s) + ", kept " + changed);
      break;
    }
    std::printf("the restored film is the one kept: %d frames, print %s\n", frames, changed.c_str());
    status = 0;
  } while (false);
  e.Kill();
  static_cast<void>(RemoveTree(root));  // the bench's own folder: films, snapshot and editor copy
  return status;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
