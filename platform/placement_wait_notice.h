#pragma once
// The tests' ear on a PlacementGate that finds another writer inside: each system's gate calls
// NoticePlacementWait before it waits (SetPlacementWaitNoticeForTests in file_ops.h sets it).

namespace velmo {

void NoticePlacementWait();

}  // namespace velmo
