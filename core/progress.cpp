/*
 * Maps nested progress onto one overall scale on which the root spans 1000. A node turns its
 * position into a share of its span, adds its base and hands the sum to the manager, which drops
 * backward steps and announces the rest. Opening a section or step gives a child a slice of its
 * parent's span; ending it moves the parent to the end of that slice and frees the child. Start()
 * comes first, since it makes the root.
 */
#include "core/progress.h"

#include <algorithm>

using XCore::Worker::Round;

// --- TXProgress

void TXProgress::SetPosition(uint32_t value) {
  position_ = std::min(value, max_);
  manager_->SetPosition(Round(static_cast<double>(span_) * position_ / max_) + base_);
}

void TXProgress::SetMax(uint32_t value) {
  // Zero is refused because SetPosition() and OpenChild() divide by max_. The manager is not told
  // of a change; the next SetPosition() reports on the new scale.
  if (value == max_ || value == 0) return;
  max_ = value;
  position_ = std::min(position_, max_);
}

void TXProgress::SetStepCount(uint32_t count) {
  if (count) SetMax(count);
}

void TXProgress::SetPercent(uint8_t percent) {
  SetPosition(static_cast<uint32_t>(Round(percent * max_ * 0.01)));
}

TXProgress* TXProgress::OpenChild(bool step, uint8_t percent) {
  // Ending the open child moves position_ forward, so it must happen before base_ is worked out
  // from it.
  if (child_) child_->EndSection();
  auto* c = plat::New<TXProgress>();
  c->manager_ = manager_;
  c->parent_ = this;
  // With span 1000, max 1000 and position 200, a 50 percent section gets base 200, span 500 and
  // parent end 700; its own position 500 of 1000 then shows as 450.
  c->base_ = Round(static_cast<double>(span_) * position_ / max_) + base_;
  if (step) {
    // A step is one unit of max_: with span 1000, max 4 and position 1, the child covers 250 to
    // 500.
    c->parent_end_ = position_ + 1;
    c->span_ = Round(static_cast<double>(span_) / max_);
  } else {
    c->parent_end_ = static_cast<uint32_t>(Round(percent * max_ * 0.01)) + position_;
    c->span_ = Round(percent * span_ * 0.01);
  }
  child_.reset(c);
  manager_->current_ = c;
  return c;
}

TXProgress* TXProgress::BeginSection(uint8_t percent) { return OpenChild(false, percent & 0x7F); }

TXProgress* TXProgress::NextStep() { return OpenChild(true, 0); }

void TXProgress::EndSection() {
  if (child_) child_->EndSection();
  SetPosition(max_);
  TXProgress* parent = parent_;
  if (!parent) {
    manager_->SetPosition(1000);
    return;
  }
  parent->SetPosition(parent_end_);
  manager_->current_ = parent;
  parent->child_.reset();  // frees this node: nothing of it is touched after
}

// --- TXProgressManager

TXProgress* TXProgressManager::Start(const std::string& text) {
  current_ = nullptr;
  root_.reset();
  busy_ = true;
  Reset();
  root_.reset(plat::New<TXProgress>());
  root_->manager_ = this;
  root_->span_ = 1000;
  current_ = root_.get();
  // SetSectionText() is silent for an unchanged text, so that case is announced directly: each
  // start tells observers the section.
  if (text != section_text_)
    SetSectionText(text);
  else
    Announce(TXNotification<TXProgressSectionChangedAspect>::Make(
        plat::New<TXProgressSectionChangedAspect>(section_text_), this));
  Announce(TXNotification<TXProgressStyleChangedAspect>::Make(
      plat::New<TXProgressStyleChangedAspect>(style_), this));
  if (position_ != last_announced_) {
    last_announced_ = position_;
    Announce(TXNotification<TXProgressChangedAspect>::Make(
        plat::New<TXProgressChangedAspect>(position_), this));
  }
  return root_.get();
}

void TXProgressManager::SetSectionText(const std::string& text) {
  if (text == section_text_) return;
  section_text_ = text;
  Announce(TXNotification<TXProgressSectionChangedAspect>::Make(
      plat::New<TXProgressSectionChangedAspect>(text), this));
}

void TXProgressManager::SetStyle(uint8_t style) {
  if (style == style_) return;
  style_ = style;
  Announce(TXNotification<TXProgressStyleChangedAspect>::Make(
      plat::New<TXProgressStyleChangedAspect>(style), this));
}

void TXProgressManager::SetPosition(int32_t value) {
  // Drops a fall: when a root at 5 of 10 gets max 20, its position 6 maps to 300, below the 500
  // already reached.
  if (value != 0 && value <= position_) return;
  position_ = value;
  if (value == last_announced_) return;
  last_announced_ = value;
  Announce(TXNotification<TXProgressChangedAspect>::Make(plat::New<TXProgressChangedAspect>(value),
                                                         this));
}

void TXProgressManager::DoTerminated() {
  TXCustomWorker::DoTerminated();
  // Ending the root node leaves busy_ set; it is cleared only here.
  busy_ = false;
}

void TXProgressManager::Announce(const TXNotificationRef& notification) {
  if (gear_)
    gear_->Notify(notification);
  else
    Notify(notification);
}

// --- TXProgressGear

void TXProgressGear::DoCreate() {
  TXGear::DoCreate();
  manager_.reset(plat::New<TXProgressManager>(static_cast<IXObservable*>(this)));
}
