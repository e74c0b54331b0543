/*
 * Keeps the film's swatches and their groups in two vectors tied by position: a swatch holds the
 * index of its group, so removing or moving a group renumbers the swatches in the same call.
 * Swatches are looked up by id with a linear search, and their place in the list is display order
 * alone. Calls that add, remove or reorder entries go through GuardMutation before they touch
 * either vector, as a background reader may be walking them.
 */
#include "model/palette.h"

#include <utility>

#include "model/reader_guard.h"

namespace velmo {

// Group 0 must exist from the start, because Add and Insert fall back to it when given a bad
// index.
Palette::Palette() { groups.emplace_back("Colors"); }

Palette::Palette(std::string paletteName) : name(std::move(paletteName)) { groups.emplace_back("Colors"); }

std::uint32_t Palette::Add(std::string swatchName, std::uint32_t rgba, std::int32_t group) {
  GuardMutation("Palette::Add");
  // An index plane stores 16 bits and reserves kNoSwatch: a larger id would alias another.
  if (nextSwatchId >= kNoSwatch) return kNoId;
  if (group < 0 || group >= GroupCount()) group = 0;
  Swatch s;
  s.id = nextSwatchId++;
  s.name = std::move(swatchName);
  s.rgba = rgba;
  s.group = group;
  swatches.push_back(std::move(s));
  return swatches.back().id;
}

Status Palette::Insert(std::int32_t index, const Swatch& swatch) {
  GuardMutation("Palette::Insert");
  if (swatch.id >= kNoSwatch) return kStatusBadFormat;
  if (index < 0) index = 0;
  if (index > SwatchCount()) index = SwatchCount();
  Swatch copy = swatch;
  if (copy.group < 0 || copy.group >= GroupCount()) copy.group = 0;
  swatches.insert(swatches.begin() + index, std::move(copy));
  // Keeps the counter above every id put in: inserting id 7 while the counter is 3 moves it to 8,
  // so Add can't hand out 7 again. A lower id leaves it alone.
  if (swatch.id >= nextSwatchId) nextSwatchId = swatch.id + 1;
  return kOk;
}

void Palette::Move(std::int32_t from, std::int32_t to) {
  GuardMutation("Palette::Move");
  const std::int32_t n = SwatchCount();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  Swatch moved = std::move(swatches[std::size_t(from)]);
  swatches.erase(swatches.begin() + from);
  // The target counts positions after the erase, so it is where the swatch ends up: moving 0 to 2
  // in A B C D gives B C A D.
  swatches.insert(swatches.begin() + to, std::move(moved));
}

void Palette::EraseIndex(std::uint32_t swatchId) {
  GuardMutation("Palette::EraseIndex");
  const std::int32_t at = IndexOfId(swatchId);
  if (at >= 0) swatches.erase(swatches.begin() + at);
}

void Palette::Clear() {
  GuardMutation("Palette::Clear");
  swatches.clear();
  groups.clear();
  groups.emplace_back("Colors");
  nextSwatchId = 0;
}

std::int32_t Palette::AddGroup(std::string groupName) {
  GuardMutation("Palette::AddGroup");
  groups.emplace_back(std::move(groupName));
  return GroupCount() - 1;
}

void Palette::RemoveGroup(std::int32_t group) {
  GuardMutation("Palette::RemoveGroup");
  if (group < 0 || group >= GroupCount() || GroupCount() < 2) return;
  // Removing group 2 sends its members to 1 and turns 3 into 2. Members of group 0 keep their 0,
  // which names the old group 1 once the erase has shifted the list.
  const std::int32_t home = group == 0 ? 0 : group - 1;
  for (Swatch& s : swatches) {
    if (s.group == group)
      s.group = home;
    else if (s.group > group)
      s.group -= 1;
  }
  groups.erase(groups.begin() + group);
}

void Palette::RenameGroup(std::int32_t group, std::string groupName) {
  GuardMutation("Palette::RenameGroup");
  if (group < 0 || group >= GroupCount()) return;
  groups[std::size_t(group)].name = std::move(groupName);
}

void Palette::MoveGroup(std::int32_t from, std::int32_t to) {
  GuardMutation("Palette::MoveGroup");
  const std::int32_t n = GroupCount();
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  SwatchGroup moved = std::move(groups[std::size_t(from)]);
  groups.erase(groups.begin() + from);
  groups.insert(groups.begin() + to, std::move(moved));
  // Each swatch is tested against its old index, so it shifts once at most. Moving group 1 to 3
  // maps 1 to 3, 2 to 1 and 3 to 2; moving 3 to 1 maps 3 to 1, 1 to 2 and 2 to 3.
  for (Swatch& s : swatches) {
    const std::int32_t g = s.group;
    if (g == from)
      s.group = to;
    else if (to > from && g > from && g <= to)
      s.group = g - 1;
    else if (to < from && g >= to && g < from)
      s.group = g + 1;
  }
}

void Palette::SetColor(std::uint32_t swatchId, std::uint32_t rgba) {
  if (Swatch* s = FindById(swatchId)) s->rgba = rgba;
}

void Palette::SetGroup(std::uint32_t swatchId, std::int32_t group) {
  if (group < 0 || group >= GroupCount()) return;
  if (Swatch* s = FindById(swatchId)) s->group = group;
}

// The pointer leads into the vector, so don't hold it across a call that adds, erases or moves
// swatches.
Swatch* Palette::FindById(std::uint32_t swatchId) {
  for (Swatch& s : swatches)
    if (s.id == swatchId) return &s;
  return nullptr;
}

const Swatch* Palette::FindById(std::uint32_t swatchId) const {
  for (const Swatch& s : swatches)
    if (s.id == swatchId) return &s;
  return nullptr;
}

std::int32_t Palette::IndexOfId(std::uint32_t swatchId) const {
  for (std::size_t i = 0; i < swatches.size(); ++i)
    if (swatches[i].id == swatchId) return std::int32_t(i);
  return -1;
}

std::int32_t FindSwatchByColor(const Palette& palette, std::uint32_t rgba, std::int32_t preferredId) {
  const std::uint32_t rgb = rgba & 0x00FFFFFFu;
  // Tried first so that, of two swatches with the same colour, the one asked for wins over the
  // earlier one.
  if (preferredId >= 0) {
    const Swatch* s = palette.FindById(std::uint32_t(preferredId));
    if (s != nullptr && (s->rgba & 0x00FFFFFFu) == rgb) return preferredId;
  }
  for (const Swatch& s : palette.swatches)
    if ((s.rgba & 0x00FFFFFFu) == rgb) return std::int32_t(s.id);
  return -1;
}

}  // namespace velmo
