#pragma once
// --plugin-test [folder] and --ai-test. The first checks the test effect in a plugins folder (the
// tests give theirs; the program's own holds no fixture) byte for byte against a reference and
// that a broken plug-in beside it was turned away; the second lists the AI back ends beside the
// program, checks the built-in one offline and runs a plug-in end to end when ready.

#include <string>

namespace velmo::harness {

// `folder` empty: the plugins folder beside the program.
int RunPluginTest(const std::string& folder);
int RunAiTest();

}  // namespace velmo::harness
