/*
 * Edits layer groups, names and stacking as undoable steps. Most grouping edits follow one path:
 * stand the writer down, take a GroupingState, change the document directly, then let
 * PushGroupingChange capture again and push a GroupingCommand if the two states differ.
 * RenameLayer and RestackLayer work the other way round: they build the command first and
 * ApplyAndPush makes the change. A state is a full snapshot of memberships and groups, so undo and
 * redo simply write one side or the other back.
 */
#include "editor/layer_grouping.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/move_layer_command.h"
#include "model/document.h"
#include "model/switches.h"

namespace velmo {
namespace {

void GroupsChanged(Editor& ed) {
  ed.MarkChanged();
  ed.MarkRedraw();
}

// Turns a position in the group list into an id; kNoGroup means there is no group at that index,
// and callers refuse the edit on it.
std::uint32_t GroupIdAt(const Document& doc, std::int32_t groupIndex) {
  const LayerGroup* g = doc.LayerGroupAt(groupIndex);
  return g ? g->id : kNoGroup;
}

// Puts `to` on the layer with its id, field by field where `to` differs from `from`: a step
// changes only what it changed, so an eye or lock set after a rename (no steps of their own)
// stays as it is when the rename is undone or redone. Id and group stay as they are.
Status PutRecord(Document& doc, const Layer& to, const Layer& from) {
  Layer* layer = doc.LayerAt(doc.LayerIndexById(to.id));
  if (layer == nullptr) return kStatusUnavailable;
  if (to.name != from.name) layer->name = to.name;
  if (to.visible != from.visible) layer->visible = to.visible;
  if (to.locked != from.locked) layer->locked = to.locked;
  if (to.alphaLock != from.alphaLock) layer->alphaLock = to.alphaLock;
  if (to.clip != from.clip) layer->clip = to.clip;
  if (to.opacity != from.opacity) layer->opacity = to.opacity;
  if (to.blend != from.blend) layer->blend = to.blend;
  if (to.kind != from.kind) layer->kind = to.kind;
  return kOk;
}

// Showing and folding a group are no steps: a group that is in the film now keeps its eye and fold
// whichever side of a grouping step is put back, and one the step takes away is remembered as it
// was when it went.
void CarryGroupFlags(const Document& doc, GroupingState& state) {
  for (LayerGroup& g : state.groups)
    if (const LayerGroup* now = doc.LayerGroupById(g.id)) KeepSwitches(*now, g);
}

// A group holds at least one layer: one the state's layers all left is no longer in it.
void DropEmptyGroups(GroupingState& state) {
  // Membership is looked up in the state and not in the document, because RestackLayer plans its
  // state before the document changes.
  std::erase_if(state.groups, [&](const LayerGroup& g) {
    return std::none_of(state.layerGroups.begin(), state.layerGroups.end(),
                        [&](const auto& member) { return member.second == g.id; });
  });
}

}  // namespace

// Groups are compared in list order, so the same groups in another order count as a change.
bool GroupingState::operator==(const GroupingState& o) const {
  if (layerGroups != o.layerGroups || nextGroupId != o.nextGroupId || groups.size() != o.groups.size()) return false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const LayerGroup &a = groups[i], &b = o.groups[i];
    if (a.id != b.id || a.name != b.name || a.visible != b.visible || a.folded != b.folded) return false;
  }
  return true;
}

GroupingState CaptureGrouping(const Document& doc) {
  GroupingState s;
  s.layerGroups.reserve(doc.layers.size());
  for (const auto& l : doc.layers) s.layerGroups.emplace_back(l->id, l->group);
  // Sorting by layer id keeps the stack order out of the comparison: stacks with the ids 3, 1, 2
  // and 1, 2, 3 give the same list when the groups are the same.
  std::sort(s.layerGroups.begin(), s.layerGroups.end());
  s.groups = doc.layerGroups;
  s.nextGroupId = doc.nextGroupId;
  return s;
}

// A layer that has left the film is skipped, and one the state does not list keeps its group. The
// id counter goes back along with the groups.
void RestoreGrouping(Document& doc, const GroupingState& state) {
  doc.layerGroups = state.groups;
  doc.nextGroupId = state.nextGroupId;
  for (const auto& [layerId, groupId] : state.layerGroups)
    if (Layer* l = doc.LayerAt(doc.LayerIndexById(layerId))) l->group = groupId;
}

Status GroupingCommand::Apply(Document& doc) {
  // Both sides take the current flags before the restore overwrites the group list; afterwards the
  // flags of a group this step removes could no longer be read.
  CarryGroupFlags(doc, before_);
  CarryGroupFlags(doc, after_);
  RestoreGrouping(doc, after_);
  return kOk;
}

Status GroupingCommand::Revert(Document& doc) {
  CarryGroupFlags(doc, before_);
  CarryGroupFlags(doc, after_);
  RestoreGrouping(doc, before_);
  return kOk;
}

// An estimate of the step's size, 8 bytes for each membership pair. For 4 layers put in a first
// group named "Group 1" it is 64 + 8 * (4 + 4) + (32 + 7) = 167.
std::uint64_t GroupingCommand::Bytes() const {
  std::uint64_t n = 64 + 8 * (before_.layerGroups.size() + after_.layerGroups.size());
  for (const LayerGroup& g : before_.groups) n += 32 + g.name.size();
  for (const LayerGroup& g : after_.groups) n += 32 + g.name.size();
  return n;
}

// Undo is the same write with the two records swapped, so both directions touch the same fields.
Status LayerRecordCommand::Apply(Document& doc) { return PutRecord(doc, after_, before_); }
Status LayerRecordCommand::Revert(Document& doc) { return PutRecord(doc, before_, after_); }

bool PushGroupingChange(Editor& ed, const char* label, const GroupingState& before) {
  // A group the change took the last layer from goes with it (the step's undo brings it back).
  ed.document.DropEmptyLayerGroups();
  // Captured after the empty groups were dropped, so redo does not bring them back.
  GroupingState after = CaptureGrouping(ed.document);
  if (after == before) return false;
  // Pushed without being applied, since the caller has already changed the document.
  ed.history.Push(std::make_unique<GroupingCommand>(label, before, std::move(after)));
  GroupsChanged(ed);
  return true;
}

bool NewGroupFromLayers(Editor& ed, std::int32_t layerBegin, std::int32_t layerEnd) {
  Document& doc = ed.document;
  // The range is cut to the stack: with 4 layers, [-2, 10) becomes [0, 4), and a range that ends
  // up empty is refused.
  layerBegin = std::max(0, layerBegin);
  layerEnd = std::min(layerEnd, doc.LayerCount());
  if (layerBegin >= layerEnd) return false;
  ed.StandDownWriter();
  // Has to come before AddLayerGroup, or undo would restore a state that already holds the new
  // group.
  const GroupingState before = CaptureGrouping(doc);
  LayerGroup* g = doc.AddLayerGroup("Group " + std::to_string(doc.LayerGroupCount() + 1));
  if (g == nullptr) return false;
  const std::uint32_t id = g->id;
  // A layer from another group simply changes its id; if that empties the old group,
  // PushGroupingChange drops it in the same step.
  for (std::int32_t l = layerBegin; l < layerEnd; ++l) doc.LayerAt(l)->group = id;
  return PushGroupingChange(ed, "New Group", before);
}

bool AddLayerToGroup(Editor& ed, std::int32_t layer, std::int32_t groupIndex) {
  Document& doc = ed.document;
  Layer* l = doc.LayerAt(layer);
  const std::uint32_t id = GroupIdAt(doc, groupIndex);
  if (l == nullptr || id == kNoGroup) return false;
  ed.StandDownWriter();
  const GroupingState before = CaptureGrouping(doc);
  l->group = id;
  return PushGroupingChange(ed, "Add to Group", before);
}

bool RemoveLayerFromGroup(Editor& ed, std::int32_t layer) {
  Layer* l = ed.document.LayerAt(layer);
  if (l == nullptr) return false;
  ed.StandDownWriter();
  const GroupingState before = CaptureGrouping(ed.document);
  l->group = kNoGroup;
  return PushGroupingChange(ed, "Remove from Group", before);
}

bool DissolveLayerGroup(Editor& ed, std::int32_t groupIndex) {
  Document& doc = ed.document;
  const std::uint32_t id = GroupIdAt(doc, groupIndex);
  if (id == kNoGroup) return false;
  ed.StandDownWriter();
  const GroupingState before = CaptureGrouping(doc);
  if (doc.RemoveLayerGroup(id) != kOk) return false;
  // No layer may go on naming the removed group, so its members are cleared before the after state
  // is captured.
  for (auto& l : doc.layers)
    if (l->group == id) l->group = kNoGroup;
  return PushGroupingChange(ed, "Dissolve Group", before);
}

bool RenameLayerGroup(Editor& ed, std::int32_t groupIndex, const std::string& name) {
  LayerGroup* g = ed.document.LayerGroupAt(groupIndex);
  if (g == nullptr || name.empty()) return false;
  ed.StandDownWriter();
  const GroupingState before = CaptureGrouping(ed.document);
  g->name = name;
  return PushGroupingChange(ed, "Rename Group", before);
}

bool SetLayerGroupVisible(Editor& ed, std::int32_t groupIndex, bool visible) {
  LayerGroup* g = ed.document.LayerGroupAt(groupIndex);
  if (g == nullptr || g->visible == visible) return false;
  ed.StandDownWriter();
  // Written straight to the group; CarryGroupFlags keeps it when an older grouping step is undone
  // later.
  g->visible = visible;
  GroupsChanged(ed);
  return true;
}

bool SetLayerGroupFolded(Editor& ed, std::int32_t groupIndex, bool folded) {
  LayerGroup* g = ed.document.LayerGroupAt(groupIndex);
  if (g == nullptr || g->folded == folded) return false;
  ed.StandDownWriter();
  g->folded = folded;
  GroupsChanged(ed);
  return true;
}

bool RenameLayer(Editor& ed, std::int32_t layer, const std::string& name) {
  const Layer* l = ed.document.LayerAt(layer);
  if (l == nullptr || name.empty() || l->name == name) return false;
  ed.StandDownWriter();
  // The name is changed on a copy, because the live layer is written when the command is applied.
  Layer after = *l;
  after.name = name;
  if (ed.ApplyAndPush(std::make_unique<LayerRecordCommand>("Rename Layer", *l, std::move(after))) != kOk) return false;
  GroupsChanged(ed);
  return true;
}

bool RestackLayer(Editor& ed, std::int32_t from, std::int32_t to, std::int32_t groupIndex) {
  Document& doc = ed.document;
  const std::int32_t n = doc.LayerCount();
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  // A negative index asks for no group, while an index past the list also yields kNoGroup and is
  // refused on the next line.
  const std::uint32_t groupId = groupIndex < 0 ? kNoGroup : GroupIdAt(doc, groupIndex);
  if (groupIndex >= 0 && groupId == kNoGroup) return false;
  const bool regroup = doc.LayerAt(from)->group != groupId;
  // A drop on the layer's own place still counts when it changes the group.
  if (!regroup && from == to) return false;
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Move Layer");
  if (regroup) {
    GroupingState before = CaptureGrouping(doc);
    // The after state is worked out on a copy, so nothing in the document changes until the batch
    // is applied and the place and the group go through together.
    GroupingState after = before;
    for (auto& [layerId, group] : after.layerGroups)
      if (layerId == doc.LayerAt(from)->id) group = groupId;
    DropEmptyGroups(after);
    batch->Add(std::make_unique<GroupingCommand>("Move Layer", std::move(before), std::move(after)));
  }
  // The grouping part finds layers by id, while the move works with stack indices, so it is added
  // only when the place really changes.
  if (from != to) batch->Add(std::make_unique<MoveLayerCommand>(from, to));
  if (ed.ApplyAndPush(std::move(batch)) != kOk) return false;
  ed.activeLayer = to;
  GroupsChanged(ed);
  return true;
}

}  // namespace velmo
