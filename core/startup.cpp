#include "core/startup.h"

#include <algorithm>

#include "core/app.h"
#include "core/application.h"
#include "core/error_registry.h"
#include "core/worker.h"
#include "platform/thread.h"

namespace XCore::Startup {

void TXUnitTable::Add(int step, std::string name, TXUnitProc initialize, TXUnitProc finalize) {
  // After the last unit of the same or an earlier step.
  auto at = std::find_if(units_.begin(), units_.end(), [&](const TXUnit& u) { return u.Step > step; });
  const size_t index = static_cast<size_t>(at - units_.begin());
  units_.insert(at, TXUnit{step, std::move(name), initialize, finalize});
  for (size_t& i : initialized_)
    if (i >= index) ++i;
}

void TXUnitTable::Initialize() {
  for (size_t i = 0; i < units_.size(); ++i) {
    if (std::find(initialized_.begin(), initialized_.end(), i) != initialized_.end()) continue;
    if (units_[i].Initialize) units_[i].Initialize();
    initialized_.push_back(i);
  }
}

void TXUnitTable::Finalize() {
  // Nothing a work thread uses may go while it runs.
  plat::JoinAllThreads();
  while (!initialized_.empty()) {
    const size_t i = initialized_.back();
    initialized_.pop_back();
    if (units_[i].Finalize) units_[i].Finalize();
  }
}

std::vector<std::string> TXUnitTable::InitializedNames() const {
  std::vector<std::string> names;
  for (size_t i : initialized_) names.push_back(units_[i].Name);
  return names;
}

TXUnitTable& Units() {
  static TXUnitTable* table = new TXUnitTable;
  return *table;
}

void InitializeUnits() { Units().Initialize(); }
void FinalizeUnits() { Units().Finalize(); }

namespace {

// The framework core's own units.
const TXUnitRegistration errors(
    stErrors, "XCore.Errors", [] { XCore::Errors::Startup(); },
    [] { XCore::Errors::Shutdown(); });
const TXUnitRegistration engine(stEngine, "XCore.Engine", nullptr, nullptr);
const TXUnitRegistration app(
    stApp, "XCore.App", [] { XCore::App::CreateCoreApp(); }, [] { XCore::App::FreeCoreApp(); });
const TXUnitRegistration messages(stMessages, "XCore.Messages",
                                  [] { XPulse::App::InitializeMessages(); }, nullptr);
const TXUnitRegistration pulse_app(
    stPulseApp, "XPulse.App", [] { XPulse::App::InitializeApp(); },
    [] { XPulse::App::FinalizeApp(); });
const TXUnitRegistration params(
    stParams, "XPulse.Params", [] { XPulse::App::InitializeParams(); },
    [] { XPulse::App::FinalizeParams(); });
const TXUnitRegistration worker(
    stWorker, "XCore.Engine.Worker", [] { TXEmptyProgress::Shared(); }, nullptr);

}  // namespace

}  // namespace XCore::Startup
