// The managed-code loading. Until the loader of the managed-code bundle is wired in, the load is
// announced (its first event) and nothing is loaded: OnDllLoadComplete is not raised, so nothing
// after it runs on code that was never loaded.
#include "boot/AOT.h"

namespace GameAOT {

void AOT::LoadHotUpdateDll() { TrackEvent("start_update_main_asset", "{}"); }

}  // namespace GameAOT
