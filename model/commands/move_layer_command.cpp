/*
 * Moves a layer by stack index; undo makes the same move with the indices swapped.
 */
#include "model/commands/move_layer_command.h"

#include "model/document.h"

namespace velmo {

Status MoveLayerCommand::Apply(Document& doc) { return doc.MoveLayer(from_, to_); }
Status MoveLayerCommand::Revert(Document& doc) { return doc.MoveLayer(to_, from_); }

}  // namespace velmo
