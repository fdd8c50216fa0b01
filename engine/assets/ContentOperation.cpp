/*
 * Takes a load from its queued state to its one completion and then gives back what it held.
 * Succeed and Fail both end in Complete, which records the outcome and raises the event. If the
 * load is released by then, or releases itself, its leases and result go too.
 */
#include "engine/assets/ContentOperation.h"

#include "engine/assets/internal/ContentState.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"

namespace engine {

ContentOperation::~ContentOperation() = default;

bool ContentOperation::WaitForCompletion() {
  if (m_Phase == Phase::Queued) internal::ContentState::Get().StartNow(*this);
  return IsDone();
}

void ContentOperation::Succeed() { Complete(OperationStatus::Succeeded, {}); }

void ContentOperation::Fail(std::string error) {
  Complete(OperationStatus::Failed, error.empty() ? Name() + " failed" : std::move(error));
}

void ContentOperation::Complete(OperationStatus status, std::string error) {
  if (m_Phase == Phase::Finished) return;
  auto self = shared_from_this();  // a handler or the release may drop the last other holder
  // Set before Finish, so that handlers see the final status and a second Succeed or Fail from one
  // of them returns at once.
  m_Phase = Phase::Finished;
  m_Status = status;
  m_Error = std::move(error);
  try {
    Finish();
  } catch (const std::exception& e) {
    Log::Error("A completion handler of " + m_Name + " threw " + FullText(e));
  }
  auto& state = internal::ContentState::Get();
  if (m_AutoRelease) {
    state.Release(*this);
  } else if (m_Released) {
    DropHeld();
    state.Forget(*this);
  }
}

void ContentOperation::Keep(std::vector<internal::BundleLease> leases) {
  if (m_Released && m_Phase == Phase::Finished) return;  // dropped with the vector
  for (auto& lease : leases) m_Leases.push_back(std::move(lease));
}

void ContentOperation::DropHeld() {
  // The leases move to a local that is destroyed on return, so the result is cleared while the
  // bundles are still held.
  auto leases = std::exchange(m_Leases, {});
  ClearResult();
}

}  // namespace engine
