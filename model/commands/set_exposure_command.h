/*
 * Holds what is needed to write one exposure cell in either direction: cut and layer by id, and
 * both cel ids. No pointer into the document is kept between calls.
 */
#pragma once
// One exposure cell of one layer in one cut.

#include <string>

#include "model/command.h"

namespace velmo {

class SetExposureCommand : public Command {
 public:
  SetExposureCommand(std::uint32_t cutId, std::uint32_t layerId, std::int32_t frame, std::uint32_t oldCel,
                     std::uint32_t newCel, std::string label);

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  // The pointer reaches into label_, so it is valid only while this command lives.
  const char* Label() const override { return label_.c_str(); }
  // Grows with the label: 10 characters report 74.
  std::uint64_t Bytes() const override { return label_.size() + 64; }
  void CollectCelIds(std::vector<std::uint32_t>& out) const override;

 private:
  Status Write(Document& doc, std::uint32_t celId) const;

  std::uint32_t cutId_;
  std::uint32_t layerId_;
  std::int32_t frame_;
  std::uint32_t oldCel_;
  std::uint32_t newCel_;
  std::string label_;
};

}  // namespace velmo
