// The diagnostic trace: text lines collected in memory while tracing is
// switched on. Code that traces tests the switch first; nothing in the
// system switches it on, so the trace stays empty unless a build does.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/object_model.h"

class IXCodeTrek : public virtual plat::IInterface {
  PLAT_INTERFACE(IXCodeTrek, "{8FC001A3-B4FA-46AB-9515-D70E77598BBF}")

 public:
  virtual void Clear() = 0;
  virtual void Add(const std::string& text) = 0;
};

class TXCodeTrek : public TXManagedPersistent, public virtual IXCodeTrek {
  PLAT_CLASS(TXCodeTrek, TXManagedPersistent)

 public:
  TXCodeTrek() : TXManagedPersistent(core::rcInterlocked) {}
  void Clear() override;
  void Add(const std::string& text) override;
  std::vector<std::string> Lines();

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

namespace XCode::Trek {

// The trace, from unit start-up to shut-down; none outside.
TXCodeTrek* CodeTrek();
void CreateCodeTrek();
void FreeCodeTrek();

// The tracing switch (off at start).
bool Tracing();
void SetTracing(bool on);
// Adds the line when tracing is on and the trace exists.
void Trace(const std::string& text);

}  // namespace XCode::Trek
