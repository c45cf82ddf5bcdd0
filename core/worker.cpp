/*
 * Implements nested progress and the workers that forward it to their observers. A routine opens a
 * section, counts steps in it and completes it; the section maps its position to an overall
 * permille and offers that to its owner, which announces only changes. Sections close innermost
 * first, one Complete for each. A worker subscribes to its progress object and passes the
 * notifications on, while its own end is reported through Terminate or Cancel.
 */
#include "core/worker.h"

#include <algorithm>
#include <cmath>

#include "core/compression.h"

namespace XCore::Worker {

int32_t Round(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

}  // namespace XCore::Worker

namespace {

// The compression blocks' percentage goes to the worker's progress, as the
// share of the section the caller opened for them.
void SetWorkerPercent(IXWorker* worker, uint8_t percent) {
  if (const plat::IRef<IXProgress> progress = worker->GetProgress()) progress->SetPercent(percent);
}

// The bool exists only so that its initializer installs the hook during static initialization,
// without any start-up call.
const bool g_percent_hook_installed = [] {
  core::set_worker_percent_hook(&SetWorkerPercent);
  return true;
}();

}  // namespace

using XCore::Worker::Round;

// --- TXProgressSection

void TXProgressSection::SetPosition(uint32_t value) {
  // Max must not be 0, as it divides below; SetStepCount and AddSteps both ignore a count of 0.
  // With Base 200, Span 300 and Position 500 of 1000, the offer is 350.
  Position = std::min(value, Max);
  Owner->Offer(Round(static_cast<double>(Span) * Position / Max) + Base);
}

// --- TXWorkerProgress

void TXWorkerProgress::DoCreate() {
  TXObservable::DoCreate();
  root_.reset(plat::New<TXProgressSection>());
  root_->Base = 0;
  root_->Span = 1000;
  root_->Owner = this;
  current_ = root_.get();
}

// Drops the open sections, since each owns its child, but keeps the root's step count. Nothing is
// announced, and last_announced_ keeps its old value, so a following offer of 0 is announced if
// that value was not 0.
void TXWorkerProgress::Reset() {
  overall_ = 0;
  root_->Position = 0;
  root_->Child.reset();
  current_ = root_.get();
}

void TXWorkerProgress::Offer(int32_t value) {
  // Moving a section back therefore changes its Position but not the overall value.
  if (value != 0 && value <= overall_) return;
  overall_ = value;
  if (value == last_announced_) return;
  last_announced_ = value;
  Notify(TXNotification<TXProgressChangedAspect>::Make(plat::New<TXProgressChangedAspect>(value),
                                                       this));
}

TXProgressSection* TXWorkerProgress::OpenChild(const std::string& title, bool step,
                                               uint8_t percent) {
  TXProgressSection& p = *current_;
  auto* c = plat::New<TXProgressSection>();
  c->Title = title;
  c->Owner = this;
  c->Parent = &p;
  // With the root at 200 of 1000, a 30 percent section gets Base 200, Span 300 and ParentEnd 500.
  // With 4 steps and the root at 1, a step gets Base 250, Span 250 and ParentEnd 2.
  c->Base = Round(static_cast<double>(p.Span) * p.Position / p.Max) + p.Base;
  if (step) {
    c->ParentEnd = p.Position + 1;
    c->Span = Round(static_cast<double>(p.Span) / p.Max);
  } else {
    c->ParentEnd = static_cast<uint32_t>(Round(percent * p.Max * 0.01)) + p.Position;
    c->Span = Round(percent * p.Span * 0.01);
  }
  // The parent owns the child, and Parent points back without owning. current_ is the innermost
  // section, so no open child is replaced here.
  p.Child.reset(c);
  current_ = c;
  return c;
}

void TXWorkerProgress::BeginSection(const std::string& title, uint8_t percent) {
  OpenChild(title, false, percent);
}

void TXWorkerProgress::BeginUntitledSection(uint8_t percent) { OpenChild({}, false, percent); }

void TXWorkerProgress::NextStep(const std::string& title) { OpenChild(title, true, 0); }

void TXWorkerProgress::NextUntitledStep() { OpenChild({}, true, 0); }

void TXWorkerProgress::AddSteps(uint32_t count) {
  if (count == 0) return;
  TXProgressSection& c = *current_;
  // The rescaling needs the count from before the growth: 500 of 1000 with 500 steps added becomes
  // 750 of 1500.
  const uint32_t old_max = c.Max;
  c.Max += count;
  // Keeps the relative position, so the overall position does not move.
  c.Position = static_cast<uint32_t>(Round(static_cast<double>(c.Position) * c.Max / old_max));
}

// Unlike AddSteps this does not rescale: 2 of 4 becomes 2 of 10. Set the count before counting
// steps.
void TXWorkerProgress::SetStepCount(uint32_t count) {
  if (count == 0) return;
  current_->Max = count;
  current_->Position = std::min(current_->Position, count);
}

void TXWorkerProgress::StepIt() { current_->SetPosition(current_->Position + 1); }

void TXWorkerProgress::StepBy(uint32_t count) {
  if (count) current_->SetPosition(current_->Position + count);
}

void TXWorkerProgress::SetPercent(uint8_t percent) {
  // Sets an absolute place in the current section, not an advance: 40 percent of 50 steps is
  // position 20. Values over 100 end at Max.
  current_->SetPosition(static_cast<uint32_t>(Round(percent * current_->Max * 0.01)));
}

void TXWorkerProgress::SetPermille(uint16_t permille) {
  current_->SetPosition(static_cast<uint32_t>(Round(permille * current_->Max * 0.001)));
}

void TXWorkerProgress::Complete() {
  TXProgressSection* c = current_;
  c->SetPosition(c->Max);
  // The parent moves to the end fixed when the section was opened, however few steps were counted
  // inside. The root has no parent and stays open.
  if (c->Parent)
    c->Parent->SetPosition(c->ParentEnd);
  else
    Offer(1000);
  if (c != root_.get()) {
    // current_ must leave the section first, because the next line destroys it.
    current_ = c->Parent;
    c->Parent->Child.reset();
  }
}

// --- TXEmptyProgress

TXEmptyProgress* TXEmptyProgress::Shared() {
  // Made on first use and kept: workers may still hold it while the program
  // ends.
  static TXEmptyProgress* shared = plat::New<TXEmptyProgress>();
  return shared;
}

// --- TXCustomWorker

void TXCustomWorker::AfterConstruction() {
  TXObservable::AfterConstruction();
  // Keeps a progress set earlier. Until forwarding_ is true, SetProgress only stores its object,
  // and the subscription is made here.
  if (!progress_) progress_ = TXEmptyProgress::Shared();
  progress_->SubscribeAll(Forwarder());
  forwarding_ = true;
}

void TXCustomWorker::BeforeDestruction() {
  // The progress object can outlive the worker, as the shared empty one does, and must not keep a
  // callback into it. Clearing forwarding_ stops the destructor from unsubscribing again.
  if (forwarding_ && progress_) progress_->UnsubscribeCallback(Forwarder());
  forwarding_ = false;
  TXObservable::BeforeDestruction();
}

TXCustomWorker::~TXCustomWorker() {
  if (forwarding_ && progress_) progress_->UnsubscribeCallback(Forwarder());
}

void TXCustomWorker::SetProgress(const plat::IRef<IXProgress>& progress) {
  if (forwarding_ && progress_) progress_->UnsubscribeCallback(Forwarder());
  // Null becomes the shared empty progress, so callers of GetProgress need no check.
  progress_ = progress ? progress : plat::IRef<IXProgress>(TXEmptyProgress::Shared());
  if (forwarding_) progress_->SubscribeAll(Forwarder());
}

void TXCustomWorker::ProgressChanged(IXNotification* notification) {
  Notify(TXNotificationRef(notification));
}

std::string TXCustomWorker::GetName() {
  std::lock_guard hold(lock_);
  return name_;
}

void TXCustomWorker::SetName(const std::string& name) {
  std::lock_guard hold(lock_);
  name_ = name;
}

bool TXCustomWorker::GetCancelled() {
  // Flag and code are read under one lock, so a Terminate or Cancel in progress is not seen half
  // done. GetTerminated takes no lock itself and can be called while holding this one.
  std::lock_guard hold(lock_);
  return GetTerminated() && error_data_.Code == errCancelled;
}

TXErrorData TXCustomWorker::GetErrorData() {
  std::lock_guard hold(lock_);
  return error_data_;
}

void TXCustomWorker::Reset() {
  std::lock_guard hold(lock_);
  terminated_ = false;
  error_data_.Clear();
}

void TXCustomWorker::Terminate(const TXErrorData& error_data) {
  std::string name;
  {
    std::lock_guard hold(lock_);
    if (GetTerminated()) return;
    error_data_ = error_data;
    terminated_ = true;
    // Copied under the lock for use after it is released. Observers run without the lock, since
    // one that called GetName would otherwise deadlock on this non-recursive mutex.
    name = name_;
  }
  DoTerminated();
  NotifyObservers(TXNotification<TXOperationTerminatedAspect>::Make(
      plat::New<TXOperationTerminatedAspect>(name, error_data), this));
  NotifyObservers(
      TXNotification<TXTaskTerminatedAspect>::Make(plat::New<TXTaskTerminatedAspect>(), this));
}

void TXCustomWorker::Cancel() {
  {
    // There is no early return as in Terminate: a cancel replaces an earlier error, and a repeated
    // one notifies again.
    std::lock_guard hold(lock_);
    terminated_ = true;
    error_data_ = TXErrorData::Create(errCancelled);
  }
  DoTerminated();
  NotifyObservers(
      TXNotification<TXTaskTerminatedAspect>::Make(plat::New<TXTaskTerminatedAspect>(), this));
}

// --- TXWorker

void TXWorker::DoCreate() {
  TXCustomWorker::DoCreate();
  SetProgress(plat::IRef<IXProgress>(plat::New<TXWorkerProgress>()));
}
