// The second form of nested progress, used by the filers and the network
// jobs: a tree of TXProgress nodes whose manager is a worker that announces
// its section text, style and position through a gear, and so through that
// gear's engine.
#pragma once

#include <cstdint>
#include <string>

#include "core/engine.h"
#include "core/worker.h"

class TXProgressManager;

class TXProgress : public TXObject {
  PLAT_CLASS(TXProgress, TXObject)

 public:
  uint32_t Position() const { return position_; }
  uint32_t Max() const { return max_; }
  int32_t Base() const { return base_; }
  int32_t Span() const { return span_; }
  uint32_t ParentEnd() const { return parent_end_; }
  TXProgress* Parent() const { return parent_; }
  TXProgress* Child() const { return child_.get(); }
  TXProgressManager* Manager() const { return manager_; }

  // Position := min(value, Max); the manager's position follows.
  void SetPosition(uint32_t value);
  // Max := value when it differs and is not 0; the position is cut to it.
  void SetMax(uint32_t value);
  void SetStepCount(uint32_t count);
  void SetPercent(uint8_t percent);
  // Opens a child covering `percent` (its low seven bits) of this node,
  // finishing an open child first; answers the child.
  TXProgress* BeginSection(uint8_t percent);
  // Opens a child covering this node's next step.
  TXProgress* NextStep();
  // Finishes this node: its parent moves to where it ends (the manager to
  // 1000 for the root), the manager's current node becomes the parent, and
  // a child node is freed.
  void EndSection();

 private:
  friend class TXProgressManager;
  TXProgress* OpenChild(bool step, uint8_t percent);

  uint32_t position_ = 0;
  uint32_t max_ = 1000;
  int32_t base_ = 0;
  int32_t span_ = 0;
  uint32_t parent_end_ = 0;
  TXProgress* parent_ = nullptr;
  plat::Owned<TXProgress> child_;
  TXProgressManager* manager_ = nullptr;
};

class TXProgressManager : public TXCustomWorker {
  PLAT_CLASS(TXProgressManager, TXCustomWorker)

 public:
  explicit TXProgressManager(IXObservable* gear = nullptr) : gear_(gear) {}

  // Frees the old tree and starts a new one at the root; announces the
  // section text, the style, and the position when it moved.
  TXProgress* Start(const std::string& text);
  void SetSectionText(const std::string& text);
  void SetStyle(uint8_t style);
  int32_t GetPosition() const { return position_; }
  // As the overall position of a worker's progress: grows only, 0 resets.
  void SetPosition(int32_t value);

  const std::string& SectionText() const { return section_text_; }
  uint8_t Style() const { return style_; }
  bool Busy() const { return busy_; }
  TXProgress* Root() const { return root_.get(); }
  TXProgress* Current() const { return current_; }
  void SetGear(IXObservable* gear) { gear_ = gear; }

 protected:
  void DoTerminated() override;

 private:
  friend class TXProgress;
  void Announce(const TXNotificationRef& notification);

  std::string section_text_;
  uint8_t style_ = 0;
  bool busy_ = false;
  int32_t last_announced_ = 0;
  int32_t position_ = 0;
  plat::Owned<TXProgress> root_;
  TXProgress* current_ = nullptr;
  IXObservable* gear_ = nullptr;  // not owned
};

// A gear that owns a progress manager announcing through the gear itself.
class TXProgressGear : public TXGear {
  PLAT_CLASS(TXProgressGear, TXGear)

 public:
  using TXGear::TXGear;
  void DoCreate() override;
  TXProgressManager& Manager() { return *manager_; }

 private:
  plat::Owned<TXProgressManager> manager_;
};

// The steps of an operation that may be given no progress node: each does
// nothing without one. A node passed to an operation that closes it (the
// filers' text and stream operations) is freed there when it is a child, so
// callers hand such operations a section of their own and never touch it
// again.
namespace XCore::Progress {

inline TXProgress* BeginSection(TXProgress* progress, uint8_t percent) {
  return progress ? progress->BeginSection(percent) : nullptr;
}
inline TXProgress* NextStep(TXProgress* progress) {
  return progress ? progress->NextStep() : nullptr;
}
inline void SetStepCount(TXProgress* progress, uint32_t count) {
  if (progress) progress->SetStepCount(count);
}
inline void EndSection(TXProgress* progress) {
  if (progress) progress->EndSection();
}

}  // namespace XCore::Progress
