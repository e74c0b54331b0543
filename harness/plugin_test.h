#pragma once
// --plugin-test and --ai-test: the plug-ins beside the program. The first checks an effect
// plug-in byte for byte against a reference and that a broken plug-in was turned away; the second
// lists the AI back ends, checks the built-in one offline and runs a plug-in end to end when ready.

namespace velmo::harness {

int RunPluginTest();
int RunAiTest();

}  // namespace velmo::harness
