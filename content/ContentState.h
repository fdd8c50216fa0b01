// The content library's process-wide state: the update manager's single instance and its
// process-wide location caches (internal ids, private names).
#pragma once

// Puts the state back to a fresh process's values. Nothing may still run on the old manager.
void ResetContentState();
// Registers ResetContentState with engine::ProcessState as "content", after the bootstrap's reset.
void RegisterContentState();
