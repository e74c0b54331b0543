#pragma once
// Layer groups and the stack as the dope sheet's layer column edits them: new groups, joining
// and leaving a group, dissolving one, renaming a layer, a group or a cut, and restacking a
// layer by drag (its place and its group in one step). Each edit is one undo step that marks the
// film changed, and stands a running autosave write down before it touches the film; an edit
// that changes nothing pushes nothing. Dragging a whole group is the
// move-group request of the layer actions.
//
// Group membership is recorded by layer id, so a grouping step stays right whatever order the
// stack is in when it is undone or redone. A group holds at least one layer: a step that takes
// its last layer away (here, or Delete Layer and Merge Down) takes the group too, and its undo
// brings the group back where it was. Locking a layer guards its drawings and exposures;
// its name, group and place in the stack stay editable.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/command.h"
#include "model/layer.h"

namespace velmo {

class Document;
class Editor;

// Every layer's group (by layer id) and the group list.
struct GroupingState {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> layerGroups;  // (layer id, group id)
  std::vector<LayerGroup> groups;
  std::uint32_t nextGroupId = 0;

  bool operator==(const GroupingState&) const;
};

GroupingState CaptureGrouping(const Document& doc);
void RestoreGrouping(Document& doc, const GroupingState& state);

// The groups and memberships before and after; label e.g. "New Group". A group's eye and fold
// are no steps: undo and redo leave them as they are on every group still in the film.
class GroupingCommand : public Command {
 public:
  GroupingCommand(const char* label, GroupingState before, GroupingState after)
      : label_(label), before_(std::move(before)), after_(std::move(after)) {}
  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return label_; }
  std::uint64_t Bytes() const override;

 private:
  const char* label_;
  GroupingState before_;
  GroupingState after_;
};

// One layer's record (name, flags, opacity, blend) before and after; undo and redo put back only
// the fields that differ between the two, and the group is left alone.
class LayerRecordCommand : public Command {
 public:
  LayerRecordCommand(const char* label, Layer before, Layer after)
      : label_(label), before_(std::move(before)), after_(std::move(after)) {}
  Status Apply(Document& doc) override;
  Status Revert(Document& doc) override;
  const char* Label() const override { return label_; }
  std::uint64_t Bytes() const override { return 96 + before_.name.size() + after_.name.size(); }

 private:
  const char* label_;
  Layer before_;
  Layer after_;
};

// Pushes the change from `before` to the film's grouping as it is now (already made) as one step.
bool PushGroupingChange(Editor& ed, const char* label, const GroupingState& before);

// "Group %d" (the number of groups + 1) holding the layers [layerBegin, layerEnd).
bool NewGroupFromLayers(Editor& ed, std::int32_t layerBegin, std::int32_t layerEnd);
bool AddLayerToGroup(Editor& ed, std::int32_t layer, std::int32_t groupIndex);
bool RemoveLayerFromGroup(Editor& ed, std::int32_t layer);
// The group goes; its layers stay where they are, ungrouped.
bool DissolveLayerGroup(Editor& ed, std::int32_t groupIndex);
bool RenameLayerGroup(Editor& ed, std::int32_t groupIndex, const std::string& name);
// Showing, hiding and folding a group are no undo steps (like a layer's eye), but the film is
// saved with them, so they mark it changed.
bool SetLayerGroupVisible(Editor& ed, std::int32_t groupIndex, bool visible);
bool SetLayerGroupFolded(Editor& ed, std::int32_t groupIndex, bool folded);
bool RenameLayer(Editor& ed, std::int32_t layer, const std::string& name);

// A layer dragged in the layer column: it takes the place `to` and joins the group at
// `groupIndex` (-1: no group), as one "Move Layer" step. The active layer follows it.
bool RestackLayer(Editor& ed, std::int32_t from, std::int32_t to, std::int32_t groupIndex);

}  // namespace velmo
