// The one reset of process-wide state that the sessions and the tests use: every library the tools
// link registers its reset with engine::ProcessState (the bootstrap, the content library, the
// start-up screens, the render features and the tools' simulated device, beside the engine's own;
// sorting keeps no process-wide state), then all of them run. Registration happens here, in code
// every caller reaches, rather than in static initialisers of the libraries, which the linker may
// leave out.
#pragma once

namespace tools {

// Puts the process back to a fresh process's values. Main thread only.
void ResetProcessState();

}  // namespace tools
