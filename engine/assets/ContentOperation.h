// Content loads as engine operations. Every load of the content-addressing layer is a
// ContentOperation: an AsyncOperation (so the one engine-operation awaiter serves web requests and
// content loads alike) with a status, an error text and a result. Callers hold it through a
// ContentHandle<T>, a cheap copyable reference.
//
// Timing: a load starts in the main thread's next posted-work phase (queued loads start in order of
// priority, higher first, then in submission order) and completes there when everything it needs
// is local; a download completes it later. WaitForCompletion() runs it at once instead. A load
// keeps the bundles it opened, and its result, until it is released (ContentAddressing::Release);
// a load nobody releases keeps them for the process's life.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/internal/BundleLease.h"
#include "engine/async/AsyncOperation.h"
#include "engine/async/Task.h"
#include "engine/async/TaskCompletionSource.h"
#include "engine/core/Assert.h"

namespace engine {

namespace internal {
class ContentState;
}

enum class OperationStatus { None, Succeeded, Failed };

class ContentOperation : public AsyncOperation,
                         public std::enable_shared_from_this<ContentOperation> {
 public:
  ~ContentOperation() override;

  OperationStatus Status() const { return m_Status; }
  // Why it failed; empty otherwise.
  const std::string& Error() const { return m_Error; }
  int Priority() const { return m_Priority; }
  // "LoadAsset(material_collection)": what the load is, for messages.
  const std::string& Name() const { return m_Name; }
  bool IsReleased() const { return m_Released; }

  // Runs the load now when it has not started yet, and everything it needs that is local; true when
  // it has finished. A download under way cannot finish inside the call (the HTTP client is served
  // by the frame loop): then false, and the load goes on as usual.
  bool WaitForCompletion();

 protected:
  ContentOperation(std::string name, int priority)
      : m_Name(std::move(name)), m_Priority(priority) {}

  // Starts the work; it ends with Succeed() or Fail(), now or later.
  virtual void Execute() = 0;
  // Raise the completion event once (an exception from a handler is logged, not passed on).
  void Succeed();
  void Fail(std::string error);
  // Bundles the load holds until it is released.
  void Keep(std::vector<internal::BundleLease> leases);
  virtual void ClearResult() {}
  void SetAutoRelease(bool value) { m_AutoRelease = value; }

 private:
  friend class internal::ContentState;
  enum class Phase { Queued, Running, Finished };
  void Complete(OperationStatus status, std::string error);
  void DropHeld();

  std::string m_Name;
  int m_Priority;
  Phase m_Phase = Phase::Queued;
  OperationStatus m_Status = OperationStatus::None;
  std::string m_Error;
  bool m_Released = false;
  bool m_AutoRelease = false;
  std::vector<internal::BundleLease> m_Leases;
};

template <class T>
class ResultOperation : public ContentOperation {
 public:
  // Empty (default) until it succeeds, and again once it is released.
  const T& Result() const { return m_Result; }

 protected:
  using ContentOperation::ContentOperation;
  void ClearResult() override { m_Result = T{}; }
  T m_Result{};
};

template <class T>
class ContentHandle {
 public:
  ContentHandle() = default;
  explicit ContentHandle(std::shared_ptr<ResultOperation<T>> operation)
      : m_Operation(std::move(operation)) {}

  // Refers to a load that has not been released.
  bool IsValid() const { return m_Operation && !m_Operation->IsReleased(); }
  bool IsDone() const { return Op().IsDone(); }
  OperationStatus Status() const { return Op().Status(); }
  const std::string& Error() const { return Op().Error(); }
  const T& Result() const { return Op().Result(); }
  bool WaitForCompletion() const { return Op().WaitForCompletion(); }
  AsyncCompletedEvent& Completed() const { return Op().Completed(); }
  // The operation itself, for the engine-operation awaiter.
  ResultOperation<T>& Operation() const { return Op(); }
  const std::shared_ptr<ResultOperation<T>>& OperationPtr() const { return m_Operation; }

  // A task that completes with the result when the load ends (with the empty result on failure).
  Task<T> AsTask() const { return Await(m_Operation); }

  bool operator==(const ContentHandle& other) const { return m_Operation == other.m_Operation; }

 private:
  ResultOperation<T>& Op() const {
    ENGINE_ASSERT(m_Operation, "use of an empty content handle");
    return *m_Operation;
  }
  static Task<T> Await(std::shared_ptr<ResultOperation<T>> operation) {
    ENGINE_ASSERT(operation, "use of an empty content handle");
    if (!operation->IsDone()) {
      TaskCompletionSource<void> done;
      operation->Completed() += [done](AsyncOperation&) mutable { done.TrySetResult(); };
      co_await done.GetTask();
    }
    co_return operation->Result();
  }

  std::shared_ptr<ResultOperation<T>> m_Operation;
};

}  // namespace engine
