// Settings objects: a component whose published properties are the
// settings. They load and save themselves as a settings file (an indented
// XML object document, optionally zlib-compressed; object text is read too)
// or under a key of the key store, and tell their observers once per batch
// of changes. A file is saved to a temporary name first and then renamed
// over the old one, so an interrupted save never leaves a half-written file.
#pragma once

#include <cstdint>
#include <string>

#include "core/observable_component.h"
#include "platform/stream.h"

class IXIni : public virtual plat::IInterface {
 public:
  virtual IXObservable* GetObservable() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void NotifyChanged() = 0;
};

class TXCustomIni : public TXObservableComponent, public virtual IXIni {
  PLAT_CLASS(TXCustomIni, TXObservableComponent)

 public:
  TXCustomIni() = default;
  explicit TXCustomIni(plat::TComponent* owner) : TXObservableComponent(owner) {}

  // The defaults; a settings class sets them here.
  virtual void Reset() {}
  // Runs after every load attempt, and before every save.
  virtual void AfterLoad() {}
  virtual void BeforeSave() {}
  // Settings text of any of the three forms; a text saved by another class
  // or under another component name loads into this one. Never raises.
  virtual bool LoadFromStream(plat::TStream& stream);
  // The indented XML document, zlib-compressed when asked.
  virtual bool SaveToStream(plat::TStream& stream, bool compressed);
  virtual bool LoadFromRegistry(const std::string& key);
  virtual bool SaveToRegistry(const std::string& key);

  // False when the file is missing (AfterLoad still runs) or unreadable.
  bool LoadFromFile(const std::string& file_name);
  // Through a temporary file renamed over the target; on failure the
  // previous file stays as it was.
  bool SaveToFile(const std::string& file_name, bool compressed);
  // Reset, then LoadFromRegistry.
  bool ReloadFromRegistry(const std::string& key);

  IXObservable* GetObservable() override { return this; }
  void BeginUpdate() override { ++updates_; }
  // The outermost EndUpdate sends the change notification.
  void EndUpdate() override;
  // A TXChangedAspect notification to the observers.
  void NotifyChanged() override;

  int32_t QueryInterface(const plat::TGUID& iid, void** out) override {
    return TXObservableComponent::QueryInterface(iid, out);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

 private:
  int updates_ = 0;
};

class TXIni : public TXCustomIni {
  PLAT_CLASS(TXIni, TXCustomIni)

 public:
  using TXCustomIni::TXCustomIni;
  // Also sets the language id to 9.
  void Reset() override;

  std::string DocType;
  int32_t DocVer = 0;
  uint32_t lgID = 0;

  static void DescribeProperties(plat::TPropTable& t);
};
