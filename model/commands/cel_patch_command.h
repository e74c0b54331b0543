#pragma once
// The changed rectangle of one cel's raster (and swatch-index plane) before and after a
// stroke, fill or paste.

#include <string>
#include <vector>

#include "model/command.h"
#include "model/image.h"
#include "model/pixel_rect.h"
#include "model/swatch_index_plane.h"

namespace velmo {

class CelPatchCommand : public Command {
 public:
  // Pixels only. The rectangle is clamped to what both images hold.
  CelPatchCommand(std::uint32_t celId, PixelRect rect, const Image& before, const Image& after, std::string label);
  // Pixels and swatch ids; a plane without storage reads as kNoSwatch everywhere. Each side puts
  // back whether the cel kept a plane then: a kept plane is in the file even with no id on it.
  CelPatchCommand(std::uint32_t celId, PixelRect rect, const Image& before, const Image& after,
                  const SwatchIndexPlane& beforePlane, const SwatchIndexPlane& afterPlane, std::string label);

  Status Apply(Document& doc) override { return Write(doc, after_, afterIds_, afterKept_); }
  Status Revert(Document& doc) override { return Write(doc, before_, beforeIds_, beforeKept_); }
  const char* Label() const override { return label_.c_str(); }
  std::uint64_t Bytes() const override;
  void CollectCelIds(std::vector<std::uint32_t>& out) const override { out.push_back(celId_); }

  const PixelRect& Rect() const { return rect_; }

 private:
  Status Write(Document& doc, const std::vector<std::uint8_t>& pixels, const std::vector<std::uint16_t>& ids,
               bool kept) const;

  std::uint32_t celId_;
  PixelRect rect_;
  std::vector<std::uint8_t> before_;
  std::vector<std::uint8_t> after_;
  bool withIndex_ = false;
  std::int32_t planeWidth_ = 0;
  std::int32_t planeHeight_ = 0;
  std::vector<std::uint16_t> beforeIds_;  // as the plane stores them
  std::vector<std::uint16_t> afterIds_;
  bool beforeKept_ = false;  // the plane had storage before the change
  bool afterKept_ = false;
  std::string label_;
};

}  // namespace velmo
