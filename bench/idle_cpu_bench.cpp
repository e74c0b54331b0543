// The editor left alone: processor time of the running program (started with the demo film and
// the bridge) over ten seconds idle, with a crawling selection on the canvas, and while the film
// plays; and how soon a bridge command sent to an idle editor is answered. Run under xvfb-run
// (`make bench` does). Counters: cpu_pct is the share of one core; cpu_ms_per_film_frame is the
// processor time per frame of the film shown while playing; reply_ms the bridge's round trip.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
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

namespace {

constexpr double kSampleSeconds = 10.0;
constexpr double kSettleSeconds = 3.0;  // past the frames that follow the last command, on a loaded machine too

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

using velmo::bench::Send;

// utime + stime of the process, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t paren = all.rfind(')');
  if (paren == std::string::npos) return -1.0;
  std::istringstream rest(all.substr(paren + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The editor under test, started with the demo film and the bridge, quit on destruction.
class Editor {
 public:
  Editor() : socket_("/tmp/velmo-idle-bench-" + std::to_string(getpid()) + ".sock") {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("VELMO_BRIDGE_SOCKET", socket_.c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 0);
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
      execl(VELMO_EXE, VELMO_EXE, "--demo", "--bridge", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (const double until = Now() + 60.0; Now() < until && !Ready();) Sleep(0.05);
  }
  ~Editor() {
    if (pid_ <= 0) return;
    Send(socket_, "quit");
    for (const double until = Now() + 30.0; Now() < until;) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      Sleep(0.05);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool Ready() const { return pid_ > 0 && Send(socket_, "ping") == "ok\n"; }
  std::string Command(const std::string& c) const { return Send(socket_, c); }
  // Plays hand steps and waits (bounded) until the queue is empty.
  bool Hand(const std::string& steps) const {
    Command("hand " + steps);
    for (const double until = Now() + 30.0; Now() < until;)
      if (Command("hand") == "queued 0\n") return true;
    return false;
  }
  double Cpu() const { return CpuSeconds(pid_); }

 private:
  std::string socket_;
  pid_t pid_ = -1;
};

// Processor time over the sample, as a share of one core.
double SampleCpu(const Editor& editor) {
  Sleep(kSettleSeconds);
  const double c0 = editor.Cpu(), t0 = Now();
  Sleep(kSampleSeconds);
  return (editor.Cpu() - c0) / (Now() - t0);
}

void BM_EditorIdle(benchmark::State& state) {
  for (auto _ : state) {
    Editor editor;
    if (!editor.Ready()) return state.SkipWithError("the editor did not answer (run under xvfb-run)");
    state.counters["cpu_pct"] = 100.0 * SampleCpu(editor);
  }
}
BENCHMARK(BM_EditorIdle)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EditorSelectionShown(benchmark::State& state) {
  for (auto _ : state) {
    Editor editor;
    if (!editor.Ready()) return state.SkipWithError("the editor did not answer (run under xvfb-run)");
    int x = 0, y = 0, w = 0, h = 0;
    const std::string st = editor.Command("state");
    const std::size_t at = st.find("\"hole\"");
    if (at == std::string::npos ||
        std::sscanf(st.c_str() + at, "\"hole\": { \"x\": %d, \"y\": %d, \"w\": %d, \"h\": %d", &x, &y, &w, &h) != 4)
      return state.SkipWithError("no canvas hole in the state");
    editor.Command("set tool marquee");
    char steps[160];
    std::snprintf(steps, sizeof steps, "m %d %d; d; m %d %d; m %d %d; u", x + w / 4, y + h / 4, x + w / 2, y + h / 2,
                  x + 3 * w / 4, y + 3 * h / 4);
    if (!editor.Hand(steps)) return state.SkipWithError("the marquee drag never finished");
    if (editor.Command("state").find("\"selection\": true") == std::string::npos)
      return state.SkipWithError("no selection after the marquee drag");
    state.counters["cpu_pct"] = 100.0 * SampleCpu(editor);
  }
}
BENCHMARK(BM_EditorSelectionShown)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EditorPlaying(benchmark::State& state) {
  for (auto _ : state) {
    Editor editor;
    if (!editor.Ready()) return state.SkipWithError("the editor did not answer (run under xvfb-run)");
    editor.Command("set loop scene");
    editor.Command("set playing 1");
    const std::string st = editor.Command("state");
    float fps = 24.0f;
    if (const std::size_t at = st.find("\"fps\": "); at != std::string::npos) fps = std::strtof(st.c_str() + at + 7, nullptr);
    const double share = SampleCpu(editor);
    if (editor.Command("state").find("\"playing\": true") == std::string::npos)
      return state.SkipWithError("playback stopped during the sample");
    state.counters["cpu_pct"] = 100.0 * share;
    state.counters["fps"] = fps;
    state.counters["cpu_ms_per_film_frame"] = 1000.0 * share / double(fps);
  }
}
BENCHMARK(BM_EditorPlaying)->Iterations(1)->Unit(benchmark::kSecond);

// A command to an editor that has been resting: its wait must end on the request itself.
void BM_BridgeReplyWhenIdle(benchmark::State& state) {
  for (auto _ : state) {
    Editor editor;
    if (!editor.Ready()) return state.SkipWithError("the editor did not answer (run under xvfb-run)");
    std::vector<double> ms;
    for (int i = 0; i < 10; ++i) {
      Sleep(kSettleSeconds);
      const double t0 = Now();
      if (editor.Command("ping") != "ok\n") return state.SkipWithError("ping went unanswered");
      ms.push_back(1000.0 * (Now() - t0));
    }
    std::sort(ms.begin(), ms.end());
    state.counters["reply_ms_median"] = ms[ms.size() / 2];
    state.counters["reply_ms_max"] = ms.back();
  }
}
BENCHMARK(BM_BridgeReplyWhenIdle)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
