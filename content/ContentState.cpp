/*
 * Registers the bootstrap's reset before the content one, so that ResetAll, running newest first,
 * drops the update manager before the bootstrap's state.
 */
#include "content/ContentState.h"

#include "boot/BootState.h"
#include "content/AAMgr.h"
#include "engine/ProcessState.h"

void ResetContentState() { AAMgr::ResetInstance(); }

void RegisterContentState() {
  GameAOT::RegisterBootState();
  engine::ProcessState::Register("content", &ResetContentState);
}
