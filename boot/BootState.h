// The bootstrap's process-wide state: the statics of AOT (its folders, the instance, the start
// flags, the intro's played-marker name, the managed-code bundle and its candidate paths, the
// analytics switch, the cached device id, the network-dialog requests).
#pragma once

namespace GameAOT {

// Puts the state back to a fresh process's values.
void ResetBootState();
// Registers ResetBootState with engine::ProcessState as "boot".
void RegisterBootState();

}  // namespace GameAOT
