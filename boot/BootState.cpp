/*
 * Lets engine::ProcessState restore AOT's statics through a callback registered as "boot".
 */
#include "boot/BootState.h"

#include "boot/AOT.h"
#include "engine/ProcessState.h"

namespace GameAOT {

void ResetBootState() { AOT::ResetStatics(); }

void RegisterBootState() { engine::ProcessState::Register("boot", &ResetBootState); }

}  // namespace GameAOT
