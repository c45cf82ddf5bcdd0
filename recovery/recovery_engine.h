// The recovery engine: an engine with three gears. The data gear holds what
// the wizard chose and what the scans found, the view gear stands between the
// work and the pages (it relays the work's notifications unchanged), and the
// worker gear runs the work threads. The product engine turns the wizard's
// actions into work commands by the chosen source kind. Made here, it has no
// windows (benchmarks, tests); the wizard's engine makes its own view gear,
// which builds the windows.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/engine.h"
#include "core/image_containers.h"
#include "recovery/work_gear.h"

// The settings' side of the engine: the file-type filter.
class IXDRIni : public virtual plat::IInterface {
  PLAT_INTERFACE(IXDRIni, "{91D2E793-90CF-49AC-BE07-D5B75E9B9F0B}")

 public:
  // The settings' file-type filter.
  virtual TXDRFileTypes* GetFileTypes() = 0;
};

// The named compose methods live with the composer in the UI library; the
// engine only hands the table on.
class TXComposeMethods;

// The skin's side of the engine: the wizard's pictures and its table of
// compose methods. None of these makes anything; they answer what the skin
// holds.
class IXDRSkin : public virtual plat::IInterface {
  PLAT_INTERFACE(IXDRSkin, "{71E62F5D-C9F7-482C-AF23-9E2115E4EA6D}")

 public:
  virtual TXComposeMethods* GetComposeMethods() = 0;
  virtual TXImageCollection* GetImages() = 0;
  virtual TXImageCollection* GetSmallExtImages() = 0;
  virtual TXImageCollection* GetLargeExtImages() = 0;

 protected:
  ~IXDRSkin() = default;
};

// Every extension the carving and the FAT pass can admit.
std::set<std::string> AllRunExtensions();

class TXDRDataGear : public TXGear {
  PLAT_CLASS(TXDRDataGear, TXGear)

 public:
  explicit TXDRDataGear(IXEngine* engine = nullptr);

  plat::IRef<IXDRIni> Ini;
  uint8_t Mode = 0;        // 0 every extension, 1 the selected types
  uint8_t SourceKind = 0;  // 0 recover from a disk, 1 make an image file, 2 recover from an image
  std::set<std::string> Extensions;
  TXErrorData ImageFileError;
  TXErrorData ScanError;
  TXErrorData RestoreError;
  plat::Owned<TXDiskAspect> Disk;
  std::string ImageFile;
  std::string TargetFolder;
  plat::Owned<TXDRFileCollection> Files;

  std::string GetDiskPath() const { return Disk->Path; }
  int64_t GetDiskSize() const { return Disk->Size; }
  std::set<std::string> GetRunExtensions();

  virtual void OnAssemble(IXNotification* notification);
  void OnOperationTerminated(IXNotification* notification);
  void OnDiskChanged(IXNotification* notification);
};

class TXVLMDataGear : public TXDRDataGear {
  PLAT_CLASS(TXVLMDataGear, TXDRDataGear)

 public:
  using TXDRDataGear::TXDRDataGear;
};

class TXDRViewGear : public TXGear {
  PLAT_CLASS(TXDRViewGear, TXGear)

 public:
  explicit TXDRViewGear(IXEngine* engine = nullptr) : TXGear(engine, "View") {}
  plat::IRef<IXDRSkin> Skin;

  virtual void OnAssemble(IXNotification* notification);
  void RelayNotification(IXNotification* notification);
  void RelayOperationTerminated(IXNotification* notification);
};

class TXDREngine : public TXEngine {
  PLAT_CLASS(TXDREngine, TXEngine)

 public:
  TXDREngine() : TXEngine("DREngine") {}
  void DoCreate() override;
  void BeforeDestruction() override;

  TXDRDataGear* DataGear() const { return data_gear_.get(); }
  TXDRViewGear* ViewGear() const { return view_gear_.get(); }
  TXWorkerGear* WorkerGear() const { return worker_gear_.get(); }

  // The question asked once when a disk reads very slowly during a disk scan;
  // true (Yes) cancels. Nothing is asked while it is not set.
  std::function<bool()> StallQuestion;
  // Called when a scan ends with no found file; nothing while not set.
  std::function<void()> NoFilesProc;

  void Bind(const plat::IRef<IXDRIni>& ini, const plat::IRef<IXDRSkin>& skin);
  void Assemble();
  virtual void OnAction(IXNotification* /*notification*/) {}

 protected:
  virtual TXDRDataGear* NewDataGear() { return plat::New<TXDRDataGear>(this); }
  virtual TXDRViewGear* NewViewGear() { return plat::New<TXDRViewGear>(this); }
  virtual TXWorkerGear* NewWorkerGear() { return plat::New<TXDRWorkerGear>(this); }

 private:
  plat::Owned<TXDRDataGear> data_gear_;
  plat::Owned<TXDRViewGear> view_gear_;
  plat::Owned<TXWorkerGear> worker_gear_;
};

class TXVLMEngine : public TXDREngine {
  PLAT_CLASS(TXVLMEngine, TXDREngine)

 public:
  void OnAction(IXNotification* notification) override;

 protected:
  TXDRDataGear* NewDataGear() override { return plat::New<TXVLMDataGear>(this); }
};

TXVLMEngine* CreateVLMEngine(const plat::IRef<IXDRIni>& ini, const plat::IRef<IXDRSkin>& skin);
