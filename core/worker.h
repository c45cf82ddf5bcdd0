// Workers: the observable face of one long operation (a scan, a restore, an
// image-file copy, a network job), with a name, an error entry, a terminated
// state and a progress object, telling its observers when the operation ends.
// Progress is a tree of nested sections, each covering a share of its parent,
// reported as one overall position in permille (0 to 1000), so that a routine
// deep inside an operation counts its own steps without knowing how much of
// the whole it is.
//
// A work thread drives its worker's progress; each change becomes a
// TXProgressChangedAspect notification that the worker posts through its
// engine, so observers receive it on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/error_registry.h"
#include "core/notification_kinds.h"
#include "core/notifications.h"

class IXProgress : public virtual IXObservable {
  PLAT_INTERFACE(IXProgress, "{9629854F-687C-48C9-B834-011214A23A34}")

 public:
  virtual int32_t GetPosition() = 0;
  virtual void Reset() = 0;
  virtual void BeginSection(const std::string& title, uint8_t percent) = 0;
  virtual void BeginUntitledSection(uint8_t percent) = 0;
  virtual void NextStep(const std::string& title) = 0;
  virtual void NextUntitledStep() = 0;
  virtual void AddSteps(uint32_t count) = 0;
  virtual void SetStepCount(uint32_t count) = 0;
  virtual void StepIt() = 0;
  virtual void StepBy(uint32_t count) = 0;
  virtual void SetPercent(uint8_t percent) = 0;
  virtual void SetPermille(uint16_t permille) = 0;
  virtual plat::TObject* GetProgressObject() = 0;
  virtual void Complete() = 0;
};

class IXWorker : public virtual IXObservable {
  PLAT_INTERFACE(IXWorker, "{F8750091-49E0-49BC-B3F6-CE3BACF87C85}")

 public:
  virtual std::string GetName() = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual bool GetTerminated() = 0;
  virtual bool GetCancelled() = 0;
  virtual TXErrorData GetErrorData() = 0;
  virtual plat::IRef<IXProgress> GetProgress() = 0;
  virtual void Reset() = 0;
  virtual void Terminate(const TXErrorData& error_data) = 0;
  virtual void Cancel() = 0;
};

class TXWorkerProgress;

// One open section of a TXWorkerProgress.
class TXProgressSection : public TXObject {
  PLAT_CLASS(TXProgressSection, TXObject)

 public:
  std::string Title;
  uint32_t Position = 0;
  uint32_t Max = 1000;     // the number of steps
  int32_t Base = 0;        // the overall permille where the section starts
  int32_t Span = 0;        // the permille it covers
  uint32_t ParentEnd = 0;  // the parent's position where it ends
  TXProgressSection* Parent = nullptr;
  plat::Owned<TXProgressSection> Child;
  TXWorkerProgress* Owner = nullptr;

  // Position := min(value, Max); offers the overall value to the owner.
  void SetPosition(uint32_t value);
};

// The nested progress of a worker. Driven by one thread; its notifications
// are counted with atomics, since they may be released on another.
class TXWorkerProgress : public TXObservable, public virtual IXProgress {
  PLAT_CLASS(TXWorkerProgress, TXObservable)

 public:
  explicit TXWorkerProgress(IXEngine* engine = nullptr)
      : TXObservable(engine, core::rcInterlocked) {}
  void DoCreate() override;

  int32_t GetPosition() override { return overall_; }
  void Reset() override;
  void BeginSection(const std::string& title, uint8_t percent) override;
  void BeginUntitledSection(uint8_t percent) override;
  void NextStep(const std::string& title) override;
  void NextUntitledStep() override;
  void AddSteps(uint32_t count) override;
  void SetStepCount(uint32_t count) override;
  void StepIt() override;
  void StepBy(uint32_t count) override;
  void SetPercent(uint8_t percent) override;
  void SetPermille(uint16_t permille) override;
  plat::TObject* GetProgressObject() override { return this; }
  void Complete() override;

  TXProgressSection& Root() { return *root_; }
  TXProgressSection& Current() { return *current_; }
  int32_t LastAnnounced() const { return last_announced_; }

  // The overall position only grows, except that 0 (a reset) is always taken;
  // a change is announced.
  void Offer(int32_t value);

 private:
  TXProgressSection* OpenChild(const std::string& title, bool step, uint8_t percent);

  int32_t overall_ = 0;
  int32_t last_announced_ = 0;
  plat::Owned<TXProgressSection> root_;
  TXProgressSection* current_ = nullptr;
};

// The progress of a worker that has none of its own: does nothing.
class TXEmptyProgress : public TXObservable, public virtual IXProgress {
  PLAT_CLASS(TXEmptyProgress, TXObservable)

 public:
  int32_t GetPosition() override { return 0; }
  void Reset() override {}
  void BeginSection(const std::string&, uint8_t) override {}
  void BeginUntitledSection(uint8_t) override {}
  void NextStep(const std::string&) override {}
  void NextUntitledStep() override {}
  void AddSteps(uint32_t) override {}
  void SetStepCount(uint32_t) override {}
  void StepIt() override {}
  void StepBy(uint32_t) override {}
  void SetPercent(uint8_t) override {}
  void SetPermille(uint16_t) override {}
  plat::TObject* GetProgressObject() override { return this; }
  void Complete() override {}

  // The shared instance (made at unit start-up).
  static TXEmptyProgress* Shared();
};

// A worker: name, error entry, terminated state, progress; Terminate acts
// once. Progress notifications are passed on as the worker's own: through its
// engine's queue when it has one, else at once.
class TXCustomWorker : public TXObservable, public virtual IXWorker {
  PLAT_CLASS(TXCustomWorker, TXObservable)

 public:
  explicit TXCustomWorker(IXEngine* engine = nullptr, uint8_t mode = core::rcNotCounted)
      : TXObservable(engine, mode) {}
  void AfterConstruction() override;
  void BeforeDestruction() override;
  ~TXCustomWorker() override;

  std::string GetName() override;
  void SetName(const std::string& name) override;
  bool GetTerminated() override { return terminated_.load(std::memory_order_acquire); }
  bool GetCancelled() override;
  TXErrorData GetErrorData() override;
  plat::IRef<IXProgress> GetProgress() override { return progress_; }
  void Reset() override;
  // Only the first call acts: stores the error data, DoTerminated, then
  // TXOperationTerminatedAspect and TXTaskTerminatedAspect, delivered at once.
  void Terminate(const TXErrorData& error_data) override;
  // Marks the worker cancelled (code 1), also after Terminate; DoTerminated,
  // then TXTaskTerminatedAspect, delivered at once.
  void Cancel() override;

  // Replaces the progress object, moving the forwarding subscription.
  void SetProgress(const plat::IRef<IXProgress>& progress);

 protected:
  virtual void DoTerminated() {}

 private:
  void ProgressChanged(IXNotification* notification);
  TXObserverMethod Forwarder() {
    return TXObserverMethod::Of<&TXCustomWorker::ProgressChanged>(this);
  }

  std::mutex lock_;
  std::string name_;
  TXErrorData error_data_;
  std::atomic<bool> terminated_{false};
  plat::IRef<IXProgress> progress_;
  bool forwarding_ = false;
};

// A worker with a progress of its own.
class TXWorker : public TXCustomWorker {
  PLAT_CLASS(TXWorker, TXCustomWorker)

 public:
  using TXCustomWorker::TXCustomWorker;
  void DoCreate() override;
};

namespace XCore::Worker {
// Rounding of the progress arithmetic: to the nearest integer, ties to even.
int32_t Round(double value);
}  // namespace XCore::Worker
