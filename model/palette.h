#pragma once
// The film's palette: named swatches with stable ids, sorted into named groups. Pixels painted
// from a swatch keep its id in the cel's swatch-index plane, so an id never changes or returns.

#include <cstdint>
#include <string>
#include <vector>

#include "model/ids.h"
#include "model/status.h"

namespace velmo {

struct Swatch {
  std::uint32_t id = 0;    // stable; below kNoSwatch so it fits an index plane
  std::string name;
  std::uint32_t rgba = 0;  // R in the low byte
  std::int32_t group = 0;  // index into Palette::groups
};

struct SwatchGroup {
  std::string name;

  SwatchGroup() = default;
  SwatchGroup(std::string n) : name(std::move(n)) {}  // NOLINT: a group is its name
  bool operator==(const SwatchGroup&) const = default;
};

class Palette {
 public:
  std::string name = "Palette";
  std::vector<Swatch> swatches;      // display order
  std::vector<SwatchGroup> groups;   // display order; never empty
  std::uint32_t nextSwatchId = 0;

  Palette();
  explicit Palette(std::string paletteName);

  // Appends a swatch with the next id; a bad group becomes 0. Returns the id, or kNoId when
  // the ids have run out of the 16 bits an index plane stores (nothing is added then).
  std::uint32_t Add(std::string swatchName, std::uint32_t rgba, std::int32_t group);
  // Inserts a copy keeping its id (index clamped, bad group -> 0). kStatusBadFormat for an id
  // that an index plane cannot hold (>= kNoSwatch); nothing is inserted then.
  Status Insert(std::int32_t index, const Swatch& swatch);
  void Move(std::int32_t from, std::int32_t to);
  // Erases the swatch with this id (despite the name, an id); the id is not handed out again.
  void EraseIndex(std::uint32_t swatchId);
  // No swatch, one group "Colors", ids restart at 0; the name stays.
  void Clear();
  std::int32_t AddGroup(std::string groupName);
  // Refused while only one group is left; members move to the group before.
  void RemoveGroup(std::int32_t group);
  void RenameGroup(std::int32_t group, std::string groupName);
  // Moves a group and renumbers swatches so each stays with its group.
  void MoveGroup(std::int32_t from, std::int32_t to);

  void SetColor(std::uint32_t swatchId, std::uint32_t rgba);
  void SetGroup(std::uint32_t swatchId, std::int32_t group);
  Swatch* FindById(std::uint32_t swatchId);
  const Swatch* FindById(std::uint32_t swatchId) const;
  std::int32_t IndexOfId(std::uint32_t swatchId) const;
  std::int32_t GroupCount() const { return std::int32_t(groups.size()); }
  std::int32_t SwatchCount() const { return std::int32_t(swatches.size()); }
};

// The swatch a paint colour belongs to (R, G, B compared, alpha ignored): the preferred id
// when it matches, else the first match in list order, else -1.
std::int32_t FindSwatchByColor(const Palette& palette, std::uint32_t rgba, std::int32_t preferredId);

}  // namespace velmo
