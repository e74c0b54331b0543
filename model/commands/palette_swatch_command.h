#pragma once
// One swatch recoloured, added or removed. Putting a swatch back reuses its id, so index
// planes that still hold it colour correctly again.

#include "model/command.h"
#include "model/palette.h"

namespace velmo {

inline constexpr std::uint32_t kSwatchRecolor = 0;
inline constexpr std::uint32_t kSwatchAdd = 1;
inline constexpr std::uint32_t kSwatchRemove = 2;

class PaletteSwatchCommand : public Command {
 public:
  PaletteSwatchCommand(std::uint32_t kind, std::int32_t index, const Swatch& swatch, std::uint32_t oldRgba)
      : kind_(kind), index_(index), swatch_(swatch), oldRgba_(oldRgba) {}

  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override;
  std::uint64_t Bytes() const override { return 72; }

 private:
  std::uint32_t kind_;
  std::int32_t index_;
  Swatch swatch_;
  std::uint32_t oldRgba_;
};

}  // namespace velmo
