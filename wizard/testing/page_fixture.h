// What the page tests share: the framework started as the wizard has it, a
// machine's volumes in place of the real ones, and a recorder of the aspects
// a page announces.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/notifications.h"
#include "platform/forms.h"
#include "platform/volumes.h"
#include "ui/testing/style_skins_fixture.h"

namespace wizard::testing {

// The framework as a page needs it (the language unit and the application
// engine), and a form to put the page on, freed before the engine goes.
class TPageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  plat::Owned<plat::TForm> form_;
};

// The framework as the wizard's messages and commands need it: the style
// skins, the English texts, the skin's pictures and the message dialog.
class TDialogUnitsTest : public ui::testing::TWithStyleSkins {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A card, a USB stick and a system disk with its root partition, in the
// order the volume list gives them.
std::vector<plat::TVolumeEntry> SampleVolumes();
// The volumes the drive list shows while one lives; the previous list after.
class TScopedVolumes {
 public:
  explicit TScopedVolumes(std::vector<plat::TVolumeEntry> volumes);
  ~TScopedVolumes();
  TScopedVolumes(const TScopedVolumes&) = delete;
  TScopedVolumes& operator=(const TScopedVolumes&) = delete;
};

// The drive list reads the kernel tables under `roots` (a fake machine's)
// while one lives, listing them anew each time it is asked.
class TScopedMachineVolumes {
 public:
  explicit TScopedMachineVolumes(const plat::TVolumeRoots& roots);
  ~TScopedMachineVolumes();
  TScopedMachineVolumes(const TScopedMachineVolumes&) = delete;
  TScopedMachineVolumes& operator=(const TScopedMachineVolumes&) = delete;
};

// Keeps every notification an observable tells. Make it after the observed
// page, so that it lets go first.
class TAspectRecorder {
 public:
  explicit TAspectRecorder(IXObservable* observable);
  ~TAspectRecorder();
  TAspectRecorder(const TAspectRecorder&) = delete;
  TAspectRecorder& operator=(const TAspectRecorder&) = delete;

  // The aspects of class T, in order.
  template <class T>
  std::vector<T*> Of() const {
    std::vector<T*> out;
    for (const auto& n : seen_)
      if (auto* a = AspectOf<T>(n.Get())) out.push_back(a);
    return out;
  }
  void Clear() { seen_.clear(); }

 private:
  void Seen(IXNotification* notification);
  IXObservable* observable_;
  std::vector<TXNotificationRef> seen_;
};

}  // namespace wizard::testing
