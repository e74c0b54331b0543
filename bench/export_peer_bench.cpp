// The export a user times, whole program against whole program on one core: the film an animator
// mostly makes (200 frames at 1920 x 1080, one small line drawing a frame, bench/drawn_cel.h's)
// exported as a PNG sequence and as an MP4, by the editor (started on the film with the bridge,
// its export dialog filled in and pressed as a person would, until its "exported" line) and,
// where `pencil2d` is on the PATH, by that program's command line on the same drawings, written
// as its own project file. Every run is pinned to one core, children (ffmpeg) included; the two
// programs take turns, three runs each, and the medians and their ratio are printed. Velmo's time
// counts its start and the film's open, as the peer's does; the export alone (from the press of
// Export) is printed beside it.
//
//   velmo_bench_export_peer [--runs N] [--core N] [--only png|mp4] [--keep DIR] [--in-process] [--build DIR]
//
// --build DIR runs the editor of another build folder (its velmo and plugins/), for setting an
// earlier build beside this one.
// Needs a display for the editor (`make bench` runs it under a virtual one). --in-process
// exports the film through the frame driver in this process instead, on one thread, with the
// time split into compositing and encoding: the loop to profile (perf record -g --
// velmo_bench_export_peer --in-process). --keep writes the two project files into DIR and stops.
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bridge_send.h"
#include "app/product.h"
#include "bench/bench_film.h"
#include "bench/drawn_cel.h"
#include "editor/export_frames.h"
#include "editor/plugin_exporter.h"
#include "editor/plugin_host.h"
#include "editor/plugin_options.h"
#include "io/png_codec.h"
#include "io/png_io.h"
#include "io/png_sequence_exporter.h"
#include "io/project_io.h"
#include "io/zip_writer.h"

namespace velmo::bench {
namespace {

constexpr std::int32_t kW = 1920, kH = 1080, kFrames = 200;
constexpr double kRunBoundSeconds = 600.0;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// ---- The film, both ways ----

void BuildFilm(Document& doc) {
  doc.fps = 24.0f;
  doc.AddLayer("line");
  doc.AddScene("SCENE 1");
  Cut* cut = doc.AddCut("01", kFrames, 0);
  for (int i = 0; i < kFrames; ++i) {
    Cel* cel = doc.NewCel("c" + std::to_string(i));
    cel->raster = LineDrawingCel(i);
    cut->Track(0)->Expose(i, cel->id);
  }
  doc.RecountFrames();
}

// The peer's project: a ZIP holding main.xml and one PNG per drawing, each cut to its ink's box
// and placed by its top-left corner in coordinates centred on the canvas; a camera layer frames
// the canvas one to one.
bool WritePeerProject(const Document& doc, const std::string& path) {
  ZipWriter zip;
  if (zip.Open(path) != kOk) return false;
  std::string images;
  std::vector<std::uint8_t> straight, crop, png;
  for (int i = 0; i < kFrames; ++i) {
    const Image& cel = doc.cels[std::size_t(i)]->raster;
    std::int32_t x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    for (std::int32_t y = 0; y < kH; ++y)
      for (std::int32_t x = 0; x < kW; ++x)
        if (cel.Row(y)[x * 4 + 3] != 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) continue;
    ToStraightRgba(cel, straight);
    const std::int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    crop.resize(std::size_t(w) * std::size_t(h) * 4);
    for (std::int32_t y = 0; y < h; ++y)
      std::memcpy(crop.data() + std::size_t(y) * std::size_t(w) * 4,
                  straight.data() + (std::size_t(y0 + y) * kW + std::size_t(x0)) * 4, std::size_t(w) * 4);
    if (!WriteRgbaPng(crop.data(), w, h, PngRowFilters::kAutomatic, png)) return false;
    char name[32];
    std::snprintf(name, sizeof name, "002.%03d.png", i + 1);
    if (zip.AddEntry(std::string("data/") + name, png.data(), png.size()) != kOk) return false;
    char line[160];
    std::snprintf(line, sizeof line, "   <image frame=\"%d\" src=\"%s\" topLeftX=\"%d\" topLeftY=\"%d\"/>\n", i + 1, name,
                  x0 - kW / 2, y0 - kH / 2);
    images += line;
  }
  char head[600];
  std::snprintf(head, sizeof head,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PencilDocument>\n<document>\n <projectdata>\n"
                "  <currentFrame value=\"1\"/>\n  <fps value=\"24\"/>\n  <isLoop value=\"false\"/>\n"
                "  <camera width=\"%d\" height=\"%d\"/>\n </projectdata>\n <object>\n"
                "  <layer id=\"1\" name=\"Camera Layer\" visibility=\"1\" type=\"5\" width=\"%d\" height=\"%d\">\n"
                "   <camera frame=\"1\" m11=\"1\" m12=\"0\" m21=\"0\" m22=\"1\" dx=\"0\" dy=\"0\"/>\n  </layer>\n"
                "  <layer id=\"2\" name=\"Bitmap Layer\" visibility=\"1\" type=\"1\">\n",
                kW, kH, kW, kH);
  const std::string xml = std::string(head) + images + "  </layer>\n </object>\n</document>\n";
  if (zip.AddEntry("main.xml", xml.data(), xml.size()) != kOk) return false;
  return zip.Finish() == kOk;
}

// ---- Processes ----

// The program on the PATH, or empty.
std::string OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts argv pinned to `core` (its children inherit the pin), its output into `log`.
pid_t Spawn(const std::vector<std::string>& argv, int core, const std::string& log,
            const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// The exit code, or -1 when it ran past the bound (it is killed then).
int WaitBounded(pid_t pid, double seconds) {
  for (const double until = Now() + seconds; Now() < until; Sleep(0.005)) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool CopyFile(const std::string& from, const std::string& to, bool executable) {
  const std::string bytes = ReadAll(from);
  std::ofstream out(to, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return !bytes.empty() && out && chmod(to.c_str(), executable ? 0700 : 0600) == 0;
}

// ---- The editor through its bridge ----


// The editor's own program folder: a copy of the program with the bridge's service and the video
// exporter beside it, and preferences that start it on the film with nothing in front.
struct EditorFolder {
  std::string path, exe, socket, log;
  // `build` is a build folder holding the program and its plug-ins; empty for this build's own.
  bool Make(const std::string& root, const std::string& build) {
    path = root + "/editor";
    exe = path + "/velmo";
    socket = path + "/bridge.sock";
    log = path + "/run.log";
    for (const char* sub : {"/plugins/services", "/plugins/exporters"})
      if (!MakeFolders(path + sub)) std::fprintf(stderr, "no folder %s%s\n", path.c_str(), sub);
    std::ofstream prefs(path + "/prefs.ini");
    prefs << "[prefs]\nautosave=0\nwhatsnew.build=" << kBuildNumber << "\n";
    prefs.close();
    const std::string program = build.empty() ? VELMO_EXE : build + "/velmo";
    const std::string bridge = build.empty() ? VELMO_SOCKBRIDGE : build + "/plugins/services/sockbridge.so";
    const std::string video = build.empty() ? VELMO_MOVIQ : build + "/plugins/exporters/moviq.so";
    return CopyFile(program, exe, true) && CopyFile(bridge, path + "/plugins/services/sockbridge.so", false) &&
           CopyFile(video, path + "/plugins/exporters/moviq.so", false);
  }
};

// The rectangle of a control the interface publishes, from the state; false while it is not drawn.
bool Control(const std::string& socket, const std::string& name, double& cx, double& cy) {
  const std::string st = Send(socket, "state");
  const std::string key = "\"" + name + "\": [";
  const std::size_t at = st.find(key);
  double x = 0, y = 0, w = 0, h = 0;
  if (at == std::string::npos || std::sscanf(st.c_str() + at + key.size(), "%lf, %lf, %lf, %lf", &x, &y, &w, &h) != 4)
    return false;
  cx = x + w / 2;
  cy = y + h / 2;
  return true;
}

bool Played(const std::string& socket) {
  for (const double until = Now() + 30.0; Now() < until; Sleep(0.002))
    if (Send(socket, "hand") == "queued 0\n") return true;
  return false;
}

// Clicks a control once it has been drawn for a few frames (a window that has just appeared
// takes no click on its first frame, and may still settle where it stands).
bool Press(const std::string& socket, const std::string& name) {
  double x = 0, y = 0;
  for (const double until = Now() + 30.0; !Control(socket, name, x, y); Sleep(0.01))
    if (Now() > until) return false;
  if (Send(socket, "hand w 3").rfind("queued", 0) != 0 || !Played(socket) || !Control(socket, name, x, y)) return false;
  char steps[96];
  std::snprintf(steps, sizeof steps, "hand m %.0f %.0f; d; u", x, y);
  return Send(socket, steps).rfind("queued", 0) == 0 && Played(socket);
}

struct Timing {
  double total = -1;   // from the start of the program to the export's end
  double exported = -1;  // from the press of Export
};

// One export by the editor: `kind` 0 the PNG sequence, 2 the video plug-in (the Format list's
// third entry).
Timing RunEditor(const EditorFolder& e, const std::string& film, int kind, const std::string& out, int core) {
  Timing t;
  static_cast<void>(RemoveTree(out));
  static_cast<void>(RemoveFile(out));
  const double t0 = Now();
  const pid_t pid = Spawn({e.exe, "--bridge", "--size", "1280x800", film}, core, e.log,
                          {{"VELMO_BRIDGE_SOCKET", e.socket}, {"SDL_AUDIODRIVER", "dummy"}});
  const auto fail = [&](const char* why) {
    std::fprintf(stderr, "editor run: %s\n%s\n", why, ReadAll(e.log).c_str());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return Timing{};
  };
  for (const double until = Now() + 120.0; Send(e.socket, "ping") != "ok\n"; Sleep(0.005))
    if (Now() > until || waitpid(pid, nullptr, WNOHANG) == pid) return fail("the editor never answered");
  Send(e.socket, "set dialog.export-dialog 1");
  if (kind != 0 && (!Press(e.socket, "dialog.export-dialog.Format") ||
                    !Press(e.socket, "dialog.export-dialog.Format." + std::to_string(kind))))
    return fail("the format list could not be used");
  if (!Press(e.socket, "dialog.export-dialog.path")) return fail("no path field");
  if (Send(e.socket, "hand k ctrl+a; t " + out).rfind("queued", 0) != 0 || !Played(e.socket)) return fail("typing failed");
  const double pressed = Now();
  if (!Press(e.socket, "dialog.export-dialog.Export")) return fail("no Export button");
  const std::string done = "[app] exported -> " + out + "\n";
  for (const double until = Now() + kRunBoundSeconds;; Sleep(0.005)) {
    const std::string log = ReadAll(e.log);
    if (log.find(done) != std::string::npos) break;
    if (log.find("[app] export FAILED") != std::string::npos || log.find("[app] cancelled") != std::string::npos ||
        Now() > until)
      return fail("the export failed");
  }
  t.exported = Now() - pressed;
  t.total = Now() - t0;
  Send(e.socket, "quit");
  if (WaitBounded(pid, 60.0) != 0) return fail("the editor did not quit cleanly");
  return t;
}

// One export by the peer's command line; the time from its start to its exit.
double RunPeer(const std::string& peer, const std::string& project, const std::string& out, const std::string& log,
               int core) {
  static_cast<void>(RemoveTree(out));
  static_cast<void>(RemoveFile(out));
  const double t0 = Now();
  const pid_t pid = Spawn({peer, project, "-o", out}, core, log, {{"QT_QPA_PLATFORM", "offscreen"}});
  if (WaitBounded(pid, kRunBoundSeconds) != 0) {
    std::fprintf(stderr, "peer run failed:\n%s\n", ReadAll(log).c_str());
    return -1;
  }
  return Now() - t0;
}

int CountFiles(const std::string& folder, const char* suffix) {
  std::vector<std::string> names;
  if (!ListFolder(folder, names)) return 0;
  return int(std::count_if(names.begin(), names.end(), [&](const std::string& n) {
    return n.size() > std::strlen(suffix) && n.compare(n.size() - std::strlen(suffix), std::string::npos, suffix) == 0;
  }));
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---- In this process ----

int RunInProcess(const Document& doc, const std::string& root, int only) {
  setenv("VELMO_THREADS", "1", 1);
  if (only != 2) {
    PngSequenceExporter png;
    ExportStats stats;
    const double t0 = Now();
    if (ExportFrames(doc, png, root + "/frames", {}, nullptr, 100, 0, -1, &stats) != kOk) return 1;
    std::printf("in process, PNG sequence: %.2f s (compose %.2f s, encode %.2f s)\n", Now() - t0, stats.composeSeconds,
                stats.encodeSeconds);
  }
  if (only != 1) {
    const PluginHostTable host = MakePluginHostTable();
    PluginRecord record;
    if (!PluginRegistry::LoadOne(VELMO_MOVIQ, kPluginExporter, &host, record)) return 1;
    const auto* table = static_cast<const ExporterTable*>(record.table);
    ExportStats stats;
    double seconds = 0;
    {
      PluginExporter exporter(&record, BuildPluginOptionValues(table->options(), table->optionCount()));
      const double t0 = Now();
      if (ExportFrames(doc, exporter, root + "/film.mp4", {}, nullptr, 100, 0, -1, &stats) != kOk) return 1;
      seconds = Now() - t0;
    }
    std::printf("in process, MP4: %.2f s (compose %.2f s, hand-over to the encoder %.2f s)\n", seconds,
                stats.composeSeconds, stats.encodeSeconds);
    reinterpret_cast<VelmoPluginShutdownFn>(FindExport(record.library, kExportShutdown))();
    UnloadDynamicLibrary(record.library);
  }
  std::fflush(stdout);
  return 0;
}

int Run(int argc, char** argv) {
  int runs = 3, core = -1, only = 0;
  std::string keep, build;
  bool inProcess = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--core" && i + 1 < argc) core = std::atoi(argv[++i]);
    else if (a == "--only" && i + 1 < argc) only = std::string(argv[++i]) == "mp4" ? 2 : 1;
    else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    else if (a == "--in-process") inProcess = true;
    else if (a == "--build" && i + 1 < argc) build = argv[++i];
    else if (a.rfind("--benchmark", 0) != 0) {
      std::fprintf(stderr, "usage: %s [--runs N] [--core N] [--only png|mp4] [--keep DIR] [--in-process] [--build DIR]\n",
                   argv[0]);
      return 2;
    }
  }
  const int cores = int(std::thread::hardware_concurrency());
  if (core < 0) core = std::max(cores - 1, 0);
  if (inProcess) {
    // The calling thread is the exporter's: pinned like the runs of whole programs.
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  Document doc(kW, kH);
  BuildFilm(doc);
  BenchFolder folder("velmo-export-peer");
  const std::string root = keep.empty() ? folder.path : keep;
  if (!MakeFolders(root)) std::fprintf(stderr, "no folder %s\n", root.c_str());
  const std::string film = root + "/film.velmo", project = root + "/film.pclx";
  if (SaveProject(doc, film, nullptr) != kOk || !WritePeerProject(doc, project)) {
    std::fprintf(stderr, "could not write the films into %s\n", root.c_str());
    return 1;
  }
  if (!keep.empty()) {
    std::printf("wrote %s and %s\n", film.c_str(), project.c_str());
    return 0;
  }
  if (inProcess) return RunInProcess(doc, root, only);

  EditorFolder editor;
  if (!editor.Make(root, build)) {
    std::fprintf(stderr, "could not set up the editor's folder\n");
    return 1;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "the editor needs a display: run under tests/with-xvfb (make bench does)\n");
    return 1;
  }
  const std::string peer = OnPath("pencil2d");
  std::printf("film: %d frames %dx%d, one small line drawing a frame; every run on core %d, %d runs each, "
              "taking turns\n", kFrames, kW, kH, core, runs);
  if (peer.empty()) std::printf("pencil2d is not on the PATH: Velmo's side alone\n");
  std::printf("%-13s | %-30s | %-22s | %s\n", "export", "Velmo s (median: whole, export)", "pencil2d s (median)",
              "ratio");
  int failures = 0;
  for (const int kind : {1, 2}) {
    if (only != 0 && only != kind) continue;
    const bool video = kind == 2;
    std::vector<double> whole, exportOnly, peerTimes;
    for (int r = 0; r < runs; ++r) {
      const std::string out = root + (video ? "/velmo.mp4" : "/velmo-frames");
      const Timing t = RunEditor(editor, film, video ? 2 : 0, out, core);
      const bool written = video ? QueryPath(out) == PathKind::kFile : CountFiles(out, ".png") == kFrames;
      if (t.total < 0 || !written) {
        ++failures;
        std::fprintf(stderr, "Velmo's %s export failed or wrote too little\n", video ? "MP4" : "PNG");
      } else {
        whole.push_back(t.total);
        exportOnly.push_back(t.exported);
      }
      if (peer.empty()) continue;
      const std::string peerOut = root + (video ? "/peer.mp4" : "/peer-frames");
      if (!video && !MakeFolders(peerOut)) std::fprintf(stderr, "no folder %s\n", peerOut.c_str());
      const double p = RunPeer(peer, project, video ? peerOut : peerOut + "/f.png", root + "/peer.log", core);
      const bool peerWrote = video ? QueryPath(peerOut) == PathKind::kFile : CountFiles(peerOut, ".png") == kFrames;
      if (p < 0 || !peerWrote) {
        ++failures;
        std::fprintf(stderr, "pencil2d's %s export failed or wrote too little\n", video ? "MP4" : "PNG");
      } else {
        peerTimes.push_back(p);
      }
    }
    std::string each;
    for (std::size_t i = 0; i < whole.size(); ++i) each += (i ? " " : "") + std::to_string(whole[i]).substr(0, 5);
    std::string peerEach;
    for (std::size_t i = 0; i < peerTimes.size(); ++i)
      peerEach += (i ? " " : "") + std::to_string(peerTimes[i]).substr(0, 5);
    const double v = Median(whole), p = Median(peerTimes);
    std::printf("%-13s | %6.2f %6.2f  (%-14s) | %6.2f  (%-14s) | %s\n", video ? "MP4" : "PNG sequence", v,
                Median(exportOnly), each.c_str(), p, peerEach.c_str(),
                v > 0 && p > 0 ? (std::to_string(v / p).substr(0, 4) + "x").c_str() : "-");
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace velmo::bench

int main(int argc, char** argv) { return velmo::bench::Run(argc, argv); }
