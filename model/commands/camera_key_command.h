#pragma once
// A cut's whole camera-key list before and after an edit.

#include <string>

#include "model/camera_key.h"
#include "model/command.h"

namespace velmo {

class CameraKeyCommand : public Command {
 public:
  CameraKeyCommand(std::uint32_t cutId, CameraKeyList before, CameraKeyList after, std::string label);

  Status Apply(Document& doc) override { return SetKeys(doc, after_); }
  Status Revert(Document& doc) override { return SetKeys(doc, before_); }
  const char* Label() const override { return label_.c_str(); }
  std::uint64_t Bytes() const override;
  // The cut's keys become a sorted copy of the list; kStatusNotFound when the cut is gone.
  Status SetKeys(Document& doc, const CameraKeyList& keys) const;

 private:
  std::uint32_t cutId_;
  CameraKeyList before_;
  CameraKeyList after_;
  std::string label_;
};

}  // namespace velmo
