#include "editor/layer_grouping.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "editor/editor.h"
#include "model/commands/batch_command.h"
#include "model/commands/move_layer_command.h"
#include "model/document.h"

namespace velmo {
namespace {

void GroupsChanged(Editor& ed) {
  ed.MarkChanged();
  ed.MarkRedraw();
}

std::uint32_t GroupIdAt(const Document& doc, std::int32_t groupIndex) {
  const LayerGroup* g = doc.LayerGroupAt(groupIndex);
  return g ? g->id : kNoGroup;
}

// The layer record fields a LayerRecordCommand carries over; id and group stay as they are.
void CopyRecord(Layer& to, const Layer& from) {
  to.name = from.name;
  to.visible = from.visible;
  to.locked = from.locked;
  to.alphaLock = from.alphaLock;
  to.clip = from.clip;
  to.opacity = from.opacity;
  to.blend = from.blend;
  to.kind = from.kind;
}

Status PutRecord(Document& doc, const Layer& record) {
  Layer* layer = doc.LayerAt(doc.LayerIndexById(record.id));
  if (layer == nullptr) return kStatusUnavailable;
  CopyRecord(*layer, record);
  return kOk;
}

}  // namespace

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
  std::sort(s.layerGroups.begin(), s.layerGroups.end());
  s.groups = doc.layerGroups;
  s.nextGroupId = doc.nextGroupId;
  return s;
}

void RestoreGrouping(Document& doc, const GroupingState& state) {
  doc.layerGroups = state.groups;
  doc.nextGroupId = state.nextGroupId;
  for (const auto& [layerId, groupId] : state.layerGroups)
    if (Layer* l = doc.LayerAt(doc.LayerIndexById(layerId))) l->group = groupId;
}

Status GroupingCommand::Apply(Document& doc) {
  RestoreGrouping(doc, after_);
  return kOk;
}

Status GroupingCommand::Revert(Document& doc) {
  RestoreGrouping(doc, before_);
  return kOk;
}

std::uint64_t GroupingCommand::Bytes() const {
  std::uint64_t n = 64 + 8 * (before_.layerGroups.size() + after_.layerGroups.size());
  for (const LayerGroup& g : before_.groups) n += 32 + g.name.size();
  for (const LayerGroup& g : after_.groups) n += 32 + g.name.size();
  return n;
}

Status LayerRecordCommand::Apply(Document& doc) { return PutRecord(doc, after_); }
Status LayerRecordCommand::Revert(Document& doc) { return PutRecord(doc, before_); }

bool PushGroupingChange(Editor& ed, const char* label, const GroupingState& before) {
  GroupingState after = CaptureGrouping(ed.document);
  if (after == before) return false;
  ed.history.Push(std::make_unique<GroupingCommand>(label, before, std::move(after)));
  GroupsChanged(ed);
  return true;
}

bool NewGroupFromLayers(Editor& ed, std::int32_t layerBegin, std::int32_t layerEnd) {
  Document& doc = ed.document;
  layerBegin = std::max(0, layerBegin);
  layerEnd = std::min(layerEnd, doc.LayerCount());
  if (layerBegin >= layerEnd) return false;
  ed.StandDownWriter();
  const GroupingState before = CaptureGrouping(doc);
  LayerGroup* g = doc.AddLayerGroup("Group " + std::to_string(doc.LayerGroupCount() + 1));
  if (g == nullptr) return false;
  const std::uint32_t id = g->id;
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
  const std::uint32_t groupId = groupIndex < 0 ? kNoGroup : GroupIdAt(doc, groupIndex);
  if (groupIndex >= 0 && groupId == kNoGroup) return false;
  const bool regroup = doc.LayerAt(from)->group != groupId;
  if (!regroup && from == to) return false;
  ed.StandDownWriter();
  auto batch = std::make_unique<BatchCommand>("Move Layer");
  if (regroup) {
    GroupingState before = CaptureGrouping(doc);
    GroupingState after = before;
    for (auto& [layerId, group] : after.layerGroups)
      if (layerId == doc.LayerAt(from)->id) group = groupId;
    batch->Add(std::make_unique<GroupingCommand>("Move Layer", std::move(before), std::move(after)));
  }
  if (from != to) batch->Add(std::make_unique<MoveLayerCommand>(from, to));
  if (ed.ApplyAndPush(std::move(batch)) != kOk) return false;
  ed.activeLayer = to;
  GroupsChanged(ed);
  return true;
}

}  // namespace velmo
