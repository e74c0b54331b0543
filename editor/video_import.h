#pragma once
// Video import through the first importer plug-in: one job at a time. A worker thread opens the
// file through the plug-in and reads decoded frames at the canvas size and the film's rate into
// a bounded queue (at most kVideoQueueFrames waiting); the UI thread drains the queue once per
// frame, turning every frame into a new cel shown on consecutive frames of the layer from the
// starting frame on, so frames land while the import still runs. The whole import is one undo
// step, pushed when the job ends (finished, failed or cancelled).
//
// While a save or an export reads the film the frames stay in the queue (the worker then waits
// on the full queue), and the job is not finished until they have landed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/import_landing.h"
#include "editor/plugin_api.h"
#include "model/image.h"

namespace velmo {

struct AppState;

inline constexpr std::size_t kVideoQueueFrames = 16;

struct VideoImportJob {
  VideoImportJob() : landing("Import Video") {}
  ~VideoImportJob();  // a job still running is cancelled and joined
  VideoImportJob(const VideoImportJob&) = delete;
  VideoImportJob& operator=(const VideoImportJob&) = delete;

  std::thread thread;
  std::mutex mutex;           // guards queue
  std::vector<Image> queue;   // filled by the worker, swapped out by the UI thread
  std::atomic<std::uint8_t> cancel{0};
  std::atomic<std::uint8_t> done{0};  // the worker's last act
  std::atomic<std::int32_t> status{0};
  std::uint32_t cutId = 0;     // where the first frame lands
  std::uint32_t layerId = 0;
  std::int32_t frameInCut = 0;
  std::int32_t placed = 0;     // frames turned into cels so far
  std::string name;            // the video's file name, the stem of the cel names
  std::string path;            // as asked for: what the import's outcome names
  ImportLanding landing;       // the undo step being gathered

  // The number of frames waiting, under the mutex.
  std::size_t Waiting();
};

// What the worker is handed; it owns and frees it.
struct VideoImportArgs {
  VideoImportJob* job = nullptr;
  const ImporterTable* table = nullptr;
  std::vector<PluginOptionValue> values;
  std::string path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float fps = 24.0f;
  std::int32_t cap = 0;
};

// The worker: open, read up to the cap with back-pressure on the queue, close; stores the last
// status and sets done last.
void RunVideoImportJob(VideoImportArgs& args);

// The option values for the importer's descriptors: "start" takes the start time, "host.ffmpeg"
// the ffmpeg path (or "ffmpeg" when it is empty); the others stay zero with their types.
std::vector<PluginOptionValue> VideoImportOptions(const PluginOptionDesc* options, std::int32_t count,
                                                  float startSeconds, const std::string& ffmpegPath);

// Starts the job for `path` at the playhead on the active layer; false (with videoMessage set
// when there is nowhere to put it) when nothing was started.
bool StartVideoImport(AppState& app, const std::string& path);
// The per-frame drain: cancel, land the waiting frames, and report and end a finished job.
void DrainVideoImport(AppState& app);
// Stops a running import at once (the film is about to be replaced): cancels, joins and drops it
// with whatever was still waiting. Frames already landed stay, as one undo step.
void StopVideoImport(AppState& app);

// "Imported 3 frames." and the other closing lines of the import card.
std::string VideoImportMessage(bool cancelled, std::int32_t status, std::int32_t placed, const char* importerError);

}  // namespace velmo
