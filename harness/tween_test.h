#pragma once

namespace velmo::harness {

// --tweentest: the stroke in-between and the editor's Tween action.
int RunTweenTest();

}  // namespace velmo::harness
