#pragma once
// Jobs a test holds on their worker, before any work, until it lets them go. The frame that starts
// a job also collects a finished one, so a small job on a fast core can start, finish and land
// inside that one call; a test that looks at the job running (its card, the film left as it was,
// a second request waiting) holds it first, and the look can no longer race the worker.
//
// Each holder installs a stand-in that passes its hold and then does the real work, and takes the
// stand-in out again when it goes. It lets a held worker go first (the job's owner joins it), so
// declare the holder after the AppState whose jobs it holds.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "editor/file_jobs.h"
#include "editor/sequence_import.h"
#include "io/gif_io.h"
#include "io/project_io.h"
#include "platform/path_ops.h"

namespace velmo::testing {

// The hold itself, shared with the stand-in: a worker let go of may outlive the test's holder.
class JobHold {
 public:
  // On the worker: waits until Release.
  void Pass() {
    std::unique_lock<std::mutex> lock(m_);
    reached_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return released_; });
  }
  // True once a worker is at the hold (or past it); false after a minute.
  bool Reached() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [this] { return reached_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  // Holds the next worker again (none may be at the hold).
  void Arm() {
    std::lock_guard<std::mutex> lock(m_);
    reached_ = false;
    released_ = false;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool reached_ = false;
  bool released_ = false;
};

class HeldJob {
 public:
  HeldJob() = default;
  HeldJob(const HeldJob&) = delete;
  HeldJob& operator=(const HeldJob&) = delete;
  bool Reached() { return hold_->Reached(); }
  void Release() { hold_->Release(); }
  void Arm() { hold_->Arm(); }

 protected:
  std::shared_ptr<JobHold> hold_ = std::make_shared<JobHold>();
};

// Saves wait before they write.
class HeldWrite : public HeldJob {
 public:
  HeldWrite() {
    SetProjectWriterStandIn([hold = hold_](const Document& doc, const std::string& path, JobProgress* progress,
                                           SaveFault* fault, const SaveCheck* check) {
      hold->Pass();
      return SaveProject(doc, path, progress, fault, check);
    });
  }
  ~HeldWrite() {
    Release();
    SetProjectWriterStandIn(nullptr);
  }
};

// GIF imports wait before they read the file.
class HeldGifRead : public HeldJob {
 public:
  HeldGifRead() {
    SetGifReaderStandIn([hold = hold_](const std::string& path, GifInfo& info, std::vector<Image>& frames,
                                       std::vector<std::int32_t>& delays, std::int32_t maxFrames,
                                       const JobProgress* progress) {
      hold->Pass();
      return LoadGifFrames(path, info, frames, delays, maxFrames, progress);
    });
  }
  ~HeldGifRead() {
    Release();
    SetGifReaderStandIn(nullptr);
  }
};

// Sequence imports wait inside the decoding of one picture, named by its file name.
class HeldSequenceDecode : public HeldJob {
 public:
  explicit HeldSequenceDecode(std::string name) {
    SetSequenceDecoderStandIn([hold = hold_, name = std::move(name)](const std::string& path, std::int32_t w,
                                                                    std::int32_t h, Image& raster) {
      if (FileNameOf(path) == name) hold->Pass();
      return DecodeSequencePicture(path, w, h, raster);
    });
  }
  ~HeldSequenceDecode() {
    Release();
    SetSequenceDecoderStandIn(nullptr);
  }
};

}  // namespace velmo::testing
