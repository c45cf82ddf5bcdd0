/*
 * Supplies what whole-program tests need: a private environment, a card with known contents, a
 * machine that offers it, a scan without windows, and a record of messages shown. The environment,
 * the volume probe and the message routines are process-wide, so the classes that replace them in
 * a constructor put them back or clear them in the destructor. A read of the card passes from
 * TLayer to the fake layer, whose hook stops at a shared gate that the test steers. HeadlessScan
 * drives the engine by notifications and pumps messages until its threads end.
 */
#include "wizard/testing/keldane_setting.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/colors.h"
#include "platform/file_utils.h"
#include "platform/message_queue.h"
#include "platform/testing/media_builders.h"
#include "platform/thread.h"
#include "platform/thread_identity.h"
#include "recovery/recovery_settings.h"
#include "recovery/testing/media_builders.h"
#include "wizard/wizard_commands.h"

namespace wizard::testing {

namespace fs = std::filesystem;

namespace {

// The same six names as in the constructor's folder table; one listed only there would be changed
// but not put back.
const char* const kHomeVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                      "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "CORVANE_REGISTRY_DIR"};

}  // namespace

TPrivateHome::TPrivateHome() {
  for (const char* name : kHomeVariables) {
    const char* old = std::getenv(name);
    // A string of one NUL marks a variable that was not set. No environment value can hold a NUL,
    // so this stays apart from a variable set to an empty value.
    saved_.emplace_back(name, old ? std::string(old) : std::string(1, '\0'));
  }
  const std::string home = dir_.File("home");
  const std::pair<const char*, std::string> folders[] = {
      {"HOME", home},
      {"XDG_CONFIG_HOME", home + "/.config"},
      {"XDG_DATA_HOME", home + "/.local/share"},
      {"XDG_CACHE_HOME", home + "/.cache"},
      {"XDG_RUNTIME_DIR", dir_.File("run")},
      {"CORVANE_REGISTRY_DIR", home + "/.config/corvane/registry"},
  };
  for (const auto& [name, folder] : folders) {
    fs::create_directories(folder);
    setenv(name, folder.c_str(), 1);
  }
  plat::SetFilePermissions(dir_.File("run"), 0700);
}

TPrivateHome::~TPrivateHome() {
  for (const auto& [name, value] : saved_) {
    if (value == std::string(1, '\0'))
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
}

TCameraCard::TCameraCard() {
  using plat::test::MakeJpeg;
  const Bytes live1 = MakeJpeg(64, 48, plat::clRed, 85, true);
  const Bytes live2 = MakeJpeg(48, 64, plat::clBlue, 85, true);
  const Bytes gone = MakeJpeg(80, 40, plat::clLime, 85, true);
  const Bytes clip = recovery::testing::AviFile(4992, 5000);
  const Bytes raw1 = MakeJpeg(96, 64, plat::clYellow, 85, true);
  const Bytes raw2 = MakeJpeg(32, 96, plat::clAqua, 85, true);
  builder.MakeDir("DCIM");
  builder.AddFile("DCIM/IMG_0001.JPG", live1);
  builder.AddFile("DCIM/IMG_0002.JPG", gone);
  builder.AddFile("DCIM/IMG_0003.JPG", live2);
  builder.AddFile("DCIM/MOV_0004.AVI", clip);
  // Deleting comes after the last AddFile, so no added file can be laid over the data of a deleted
  // one.
  builder.Delete("DCIM/IMG_0002.JPG");
  builder.Delete("DCIM/MOV_0004.AVI");
  // In free space well behind the files, as a camera's earlier shots lie
  // after a format.
  builder.Patch(int64_t{12} << 20, raw1);
  builder.Patch(int64_t{28} << 20, raw2);
  // Live files keep their names, deleted ones lose their first letter to
  // "!", and a file found by its contents alone is numbered.
  Restored = {{"IMG_0001.JPG", live1}, {"IMG_0003.JPG", live2}, {"!MG_0002.JPG", gone},
              {"!OV_0004.AVI", clip},  {"000001.jpg", raw1},    {"000002.jpg", raw2}};
  Videos = {"!OV_0004.AVI"};
}

// Shared by the machine and the layer's read hook, so it lives as long as either. `lock` guards
// the plain fields; `reads` is atomic because it is counted and read without the lock.
struct TCardMachine::TGate {
  std::mutex lock;
  std::condition_variable changed;
  bool metered = false;
  int allowed = 0;
  int slow_ms = 0;
  std::atomic<int> reads{0};

  void BeforeRead() {
    // The main thread is neither held nor counted: stopped here, it could not serve the
    // Synchronize calls of the workers.
    if (plat::IsMainThread()) return;
    // Counted before the wait, so a read still held at the gate is already in WorkerReads.
    ++reads;
    int slow = 0;
    {
      std::unique_lock<std::mutex> g(lock);
      // Bounded, so that a test that forgot to open the gate fails and ends.
      changed.wait_for(g, std::chrono::seconds(60), [this] { return !metered || allowed > 0; });
      if (metered && allowed > 0) --allowed;
      slow = slow_ms;
    }
    // The sleep runs with the lock released, so the test can change the gate meanwhile.
    if (slow > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(slow));
      plat::TThread::Synchronize([] {});
    }
  }
};

TCardMachine::TCardMachine(const std::string& card_image) : gate_(std::make_shared<TGate>()) {
  machine_.Disk("pci/ata1/block/sda", "8:0", "2000000");
  machine_.Partition("pci/ata1/block/sda", "sda1", "8:1", "2000000");
  machine_.Mount("8:1", "/", "ext4", machine_.Roots().Dev + "/sda1");
  machine_.Disk("pci/usb1/1-1/block/sdz", "8:240", "80000", true);
  machine_.Partition("pci/usb1/1-1/block/sdz", "sdz1", "8:241", "80000");
  machine_.Udev("8:241", "E:ID_FS_LABEL=CARD\nE:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\n");
  layer_.AddFileDevice(CardPath(), card_image);
  const std::string card = CardPath();
  layer_.BeforeRead = [card, gate = gate_](const std::string& path, int64_t, int64_t) {
    if (path == card) gate->BeforeRead();
  };
  XDR::View::TXRestoreVolumeProbe probe;
  probe.Roots = machine_.Roots();
  XDR::View::SetRestoreVolumeProbe(probe);
}

std::unique_ptr<plat::TDeviceFile> TCardMachine::TLayer::Open(const std::string& path, int& err) {
  if (path == machine_.CardPath()) return machine_.layer_.Open(path, err);
  return plat::SystemDeviceLayer().Open(path, err);
}

TCardMachine::~TCardMachine() {
  // Opened first, so that a worker held at the gate can go on rather than wait out the 60 seconds.
  OpenReads();
  XDR::View::SetRestoreVolumeProbe({});
}

// Drops an unused permit as well, so the next read waits. Nobody is woken, since the change can
// only make a read wait.
void TCardMachine::MeterReads() {
  std::lock_guard<std::mutex> g(gate_->lock);
  gate_->metered = true;
  gate_->allowed = 0;
}

void TCardMachine::AllowRead() {
  {
    std::lock_guard<std::mutex> g(gate_->lock);
    // Set, not added to: two calls before a read still let one through. With several workers
    // waiting, all wake, the first takes the permit and the others wait again.
    gate_->allowed = 1;
  }
  gate_->changed.notify_all();
}

void TCardMachine::OpenReads() {
  {
    std::lock_guard<std::mutex> g(gate_->lock);
    gate_->metered = false;
    gate_->slow_ms = 0;
  }
  gate_->changed.notify_all();
}

void TCardMachine::SlowReads(int ms) {
  std::lock_guard<std::mutex> g(gate_->lock);
  gate_->slow_ms = ms;
}

int TCardMachine::WorkerReads() const { return gate_->reads.load(); }

namespace {

class TScanEnd : public plat::TObject {
  PLAT_CLASS(TScanEnd, plat::TObject)

 public:
  bool Ended = false;
  void On(IXNotification* notification) {
    if (AspectOf<TXOperationThreadTerminatedAspect>(notification)) Ended = true;
  }
};

}  // namespace

std::set<std::string> HeadlessScan(const std::string& source, bool image_file,
                                   const std::function<void(TXDRFileTypes&)>& filter) {
  plat::Owned<TXVLMIni> ini(plat::New<TXVLMIni>(nullptr));
  ini->Reset();
  if (filter) filter(*ini->FileTypes());
  std::set<std::string> found;
  {
    plat::Owned<TXVLMEngine> engine(CreateVLMEngine(plat::IRef<IXDRIni>(ini.get()), nullptr));
    plat::Owned<TScanEnd> end(plat::New<TScanEnd>());
    // Only the advanced mode applies the filter.
    engine->DataGear()->Mode = filter ? 1 : 0;
    IXObservable* view = engine->ViewGear();
    // Subscribed before the scan starts, so its end cannot be missed, and unsubscribed below
    // before `end` is destroyed, which happens before the engine goes.
    view->SubscribeAll(TXObserverMethod::Of<&TScanEnd::On>(end.get()));
    if (image_file) {
      engine->DataGear()->SourceKind = 2;
      engine->DataGear()->ImageFile = source;
    } else {
      view->NotifyObservers(TXNotification<TXDiskAspect>::Make(
          plat::New<TXDiskAspect>(source, int64_t{0}, uint8_t{0})));
    }
    view->NotifyObservers(
        TXNotification<TXDRActionDeepScan>::Make(plat::New<TXDRActionDeepScan>()));
    // Waits for the end notice and for the threads to finish, so the file list is read after the
    // scan's workers are done. Messages are processed throughout because a worker may be waiting
    // for the main thread.
    while (!end->Ended || plat::LiveThreadCount() > 0) {
      plat::WaitMessage(20);
      plat::ProcessMessages();
    }
    view->UnsubscribeCallback(TXObserverMethod::Of<&TScanEnd::On>(end.get()));
    TXDRFileCollection& files = *engine->DataGear()->Files;
    for (int i = 0; i < files.Count(); ++i) found.insert(files.Items(i)->Name);
  }
  return found;
}

namespace {

// File-wide because the noting routines are free functions with no object to keep it in. Only one
// TMessageNotes may live at a time: a second would save the noting routines themselves as the ones
// to call, and they would call themselves without end.
std::vector<std::string> noted;
TXMessageBoxProc shown_by = nullptr;
TXMessageBoxCheckProc shown_with_box_by = nullptr;

int NotingMessageBox(const std::string& text, const std::string& caption, const TXMessageIcon& icon,
                     int default_tag, const plat::TClass& row_class) {
  // Noted before the box is shown, so the text can be read while the dialog is still open.
  noted.push_back(text);
  return shown_by(text, caption, icon, default_tag, row_class);
}

int NotingCheckBox(const std::string& text, const std::string& caption,
                   const std::string& check_text, const TXMessageIcon& icon, int default_tag,
                   int flags, const plat::TClass& row_class, bool& checked) {
  noted.push_back(text);
  return shown_with_box_by(text, caption, check_text, icon, default_tag, flags, row_class, checked);
}

}  // namespace

TMessageNotes::TMessageNotes() {
  noted.clear();
  shown_by = MessageBoxProc;
  shown_with_box_by = MessageBoxCheckProc;
  MessageBoxProc = &NotingMessageBox;
  MessageBoxCheckProc = &NotingCheckBox;
}

TMessageNotes::~TMessageNotes() {
  MessageBoxProc = shown_by;
  MessageBoxCheckProc = shown_with_box_by;
}

std::vector<std::string> TMessageNotes::Texts() const { return noted; }

void TMessageNotes::Clear() { noted.clear(); }

Bytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives an empty set, not an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace wizard::testing
