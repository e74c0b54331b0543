#pragma once
// PngSequenceExporter: one numbered PNG per frame ("0001.png", "0002.png"...) in a folder that
// Begin creates with every missing parent. It never deletes a file: frames already written stay
// after an Abort. Each frame replaces the file of its number only once it is whole. An export
// that ends with no frame written takes away the folders its Begin made (when still empty).

#include <cstdint>
#include <string>
#include <vector>

#include "io/exporter.h"
#include "platform/file_identity.h"

namespace velmo {

class PngSequenceExporter final : public Exporter {
 public:
  const char* Name() const override { return "PNG sequence"; }
  const char* Extension() const override { return ""; }
  // kStatusInvalid for an empty path or a side below 1 (no upper bound; fps is ignored);
  // kStatusNotFound when the folder cannot be created.
  Status Begin(const std::string& folder, std::int32_t width, std::int32_t height, double fps) override;
  // kStatusInvalid when not begun; kStatusSizeMismatch for another size; else SavePng's status. Only kOk
  // counts the frame.
  Status AddFrame(const Image& frame) override;
  // The PNG encode, safe on any thread while the exporter is begun: the same statuses as AddFrame
  // short of writing.
  Status PrepareFrame(const Image& frame, std::vector<std::uint8_t>& png) const override;
  // Writes the next numbered file from PrepareFrame's bytes; WriteFileWhole's status.
  Status AddPreparedFrame(const Image& frame, const std::vector<std::uint8_t>& png) override;
  Status Finish() override;
  void Abort() override;
  SaveFault Fault() const override { return fault_; }

 private:
  void RemoveFoldersMadeIfEmpty();

  std::string folder_;  // empty when not begun
  std::vector<std::string> made_;  // the folders Begin made, outermost first
  std::vector<FileIdentity> madeIds_;  // each as it was made: only that folder is taken away again
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t framesWritten_ = 0;
  SaveFault fault_ = SaveFault::kNone;
};

// Creates a folder and every missing parent; true when it exists afterwards (a link to a folder
// counts as one). On failure errno tells why: ELOOP when a part of the path is a link whose links
// lead round in a circle, ENOTDIR when a file stands where a folder is needed, else the system's
// reason for the folder it could not make.
// `made`, when given, receives the folders it made, outermost first.
[[nodiscard]] bool MakeFolders(const std::string& path, std::vector<std::string>* made = nullptr);

}  // namespace velmo
