// The world the whole program runs in under test: a home of its own with an
// empty key store, a machine whose one removable device is a camera's card
// made in code, the messages it shows noted and answered by script, and the
// engine run without windows on the same card, to say what a scan must find.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/fake_devices.h"
#include "platform/testing/fake_machine.h"
#include "platform/testing/gui_testing.h"
#include "recovery/recovery_engine.h"
#include "recovery/testing/fat_image_builder.h"
#include "ui/message_dialog.h"
#include "wizard/keldane_program.h"
#include "wizard/page_states.h"
#include "wizard/testing/page_fixture.h"

namespace wizard::testing {

using Bytes = std::vector<uint8_t>;

// HOME, the XDG folders and the key store's folder under a new temporary
// folder while one lives; the old values come back after.
class TPrivateHome {
 public:
  TPrivateHome();
  ~TPrivateHome();
  TPrivateHome(const TPrivateHome&) = delete;
  TPrivateHome& operator=(const TPrivateHome&) = delete;
  // A path under the private folder (outside the home).
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  plat::test::TTempDir dir_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// A FAT32 card as a camera leaves it: live photos, a photo and a clip that
// were deleted, and two photos written raw into free space. `Restored` maps
// each name a restore gives to the bytes it must hold.
struct TCameraCard {
  TCameraCard();
  const std::string& Image() const { return builder.ImagePath(); }
  std::map<std::string, Bytes> Restored;
  // The names of `Restored` whose files are videos.
  std::set<std::string> Videos;
  recovery::testing::FatImageBuilder builder{32, 40000, 1};
};

// A machine with a system disk and a USB card reader "sdz" whose partition
// "sdz1" holds the card: the drive list reads its fake kernel tables, the
// restore folder checks know its devices, and a device layer reads the card
// image at the partition's path (read only), other paths being the real
// files they name. The reads work threads make of
// the card can be held back, metered or slowed.
class TCardMachine {
 public:
  explicit TCardMachine(const std::string& card_image);
  ~TCardMachine();
  TCardMachine(const TCardMachine&) = delete;
  TCardMachine& operator=(const TCardMachine&) = delete;

  std::string CardPath() const { return machine_.Roots().Dev + "/sdz1"; }
  plat::test::TFakeDeviceLayer& Devices() { return layer_; }

  // From now on a work thread's read of the card waits until AllowRead lets
  // it through; OpenReads lets every read through again.
  void MeterReads();
  // Lets one more read through, unless the one let through before has not
  // been taken yet.
  void AllowRead();
  void OpenReads();
  // Each work thread's read of the card first waits `ms`, then calls into
  // the main thread and waits for it there, as a worker that reports to the
  // window does (0: no more).
  void SlowReads(int ms);
  // The reads of the card work threads made so far.
  int WorkerReads() const;

  struct TGate;

 private:
  // The card through the fake layer, every other path (the image files the
  // program writes) through the system's.
  class TLayer : public plat::TDeviceLayer {
   public:
    explicit TLayer(TCardMachine& machine) : machine_(machine) {}
    std::unique_ptr<plat::TDeviceFile> Open(const std::string& path, int& err) override;

   private:
    TCardMachine& machine_;
  };

  std::shared_ptr<TGate> gate_;
  plat::test::TFakeMachine machine_;
  plat::test::TFakeDeviceLayer layer_;
  TLayer both_{*this};
  plat::TScopedDeviceLayer scoped_layer_{both_};
  TScopedMachineVolumes volumes_{machine_.Roots()};
};

// What the engine finds, with no window, on a device path (`image_file`
// false) or a disk-image file: in the simple mode, or with a filter in the
// advanced mode, the product's file types but those `filter` turns off.
std::set<std::string> HeadlessScan(const std::string& source, bool image_file,
                                   const std::function<void(TXDRFileTypes&)>& filter = {});

// Every message box is noted, then shown by the routine that was in place
// (the real dialog, answered through a TModalScript). Install it once the
// program has put its own routines in place.
class TMessageNotes {
 public:
  TMessageNotes();
  ~TMessageNotes();
  TMessageNotes(const TMessageNotes&) = delete;
  TMessageNotes& operator=(const TMessageNotes&) = delete;
  std::vector<std::string> Texts() const;
  void Clear();
};

// The bytes of a file; empty when it cannot be read.
Bytes ReadBytes(const std::string& path);
// The names of the plain files in a folder.
std::set<std::string> FilesIn(const std::string& folder);

// The frame of the given class among the running program's wizard pages.
template <class T>
T& PageFrame(const TKeldaneProgram& program) {
  auto* gear = program.PageGear();
  for (int i = 0; i < gear->PageCount(); ++i)
    if (auto* frame = dynamic_cast<T*>(gear->Pages(i)->Control)) return *frame;
  throw std::runtime_error("no such page frame");
}

}  // namespace wizard::testing
