#pragma once
// A project read that stops at one entry until the test lets it go. Stood in for the open and
// restore jobs' reader, it lets a test look at the frames, the progress card and the film while a
// read is certainly under way, and click Cancel at a known cel instead of racing the worker.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "editor/file_jobs.h"
#include "io/project_io.h"
#include "io/project_source.h"

namespace velmo::testing {

class HeldRead {
 public:
  // Holds every read of `entry` (e.g. "cels/0003.png") until Release; installs the stand-in.
  explicit HeldRead(std::string entry) : entry_(std::move(entry)) {
    SetProjectReaderStandIn([this](const std::string& path, Document& doc, JobProgress* progress) {
      Holding source(*this);
      if (const Status s = source.zip.Open(path); s != kOk) return s;
      return LoadProjectFrom(source, path, doc, progress);
    });
  }
  // Lets a read still held go first: the job's destructor joins its worker.
  ~HeldRead() {
    Release();
    SetProjectReaderStandIn(nullptr);
  }
  HeldRead(const HeldRead&) = delete;
  HeldRead& operator=(const HeldRead&) = delete;

  // Waits until a read has come to the held entry and stopped there: a Cancel clicked after this
  // finds the worker certainly inside the read, not yet at a check of the cancel that would end it
  // at once. False when none came (bounded only so a broken read fails the test instead of hanging).
  bool WaitUntilReached() {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(180), [&] { return reached_; });
  }

  void Release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  struct Holding : Source {
    explicit Holding(HeldRead& held) : held(held) {}
    bool Exists(const std::string& name) const override { return zip.Exists(name); }
    bool Read(const std::string& name, std::vector<std::uint8_t>& out) const override {
      return ReadEntry(name, out) == EntryFault::kNone;
    }
    EntryFault ReadEntry(const std::string& name, std::vector<std::uint8_t>& out) const override {
      if (name == held.entry_) {
        std::unique_lock<std::mutex> lock(held.m_);
        held.reached_ = true;
        held.cv_.notify_all();
        held.cv_.wait(lock, [&] { return held.released_; });
      }
      return zip.ReadEntry(name, out);
    }
    HeldRead& held;
    ZipSource zip;
  };

  std::string entry_;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  bool reached_ = false;
};

}  // namespace velmo::testing
