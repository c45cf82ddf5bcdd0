/*
 * Keeps units sorted by step and remembers, as indexes into that sorted list, which ones have
 * started. Initialize walks the list forwards and appends to the record; Finalize takes the record
 * apart from its end, so shut-down mirrors what really started, not what the table holds. The
 * process-wide table begins with the core's units, and further units must be added before the
 * units that use them start.
 */
#include "core/startup.h"

#include <algorithm>

#include "core/application.h"
#include "core/code_trek.h"
#include "core/core_app.h"
#include "core/error_registry.h"
#include "core/image_converters.h"
#include "core/image_geometry.h"
#include "core/io.h"
#include "core/language_table.h"
#include "core/locale.h"
#include "core/resampling.h"
#include "core/screen_metrics.h"
#include "core/start_timer.h"
#include "core/system.h"
#include "core/version.h"
#include "core/window_utils.h"
#include "core/worker.h"
#include "platform/thread.h"

namespace XCore::Startup {

TXUnitTable::TXUnitTable(const std::vector<TXUnit>& units) {
  for (const TXUnit& u : units) Add(u.Step, u.Name, u.Initialize, u.Finalize);
}

void TXUnitTable::Add(int step, std::string name, TXUnitProc initialize, TXUnitProc finalize) {
  // After the last unit of the same or an earlier step.
  auto at =
      std::find_if(units_.begin(), units_.end(), [&](const TXUnit& u) { return u.Step > step; });
  // Taken before the insert, which makes the iterator invalid. Only a greater step stops the
  // search, so with steps 1, 4, 4, 5 a new 4 goes to index 3, behind its equals.
  const size_t index = static_cast<size_t>(at - units_.begin());
  units_.insert(at, TXUnit{step, std::move(name), initialize, finalize});
  // Units at or behind the new place moved up by one. With 0, 1 and 2 started and an insert at 1,
  // the record becomes 0, 2, 3, and index 1 counts as not started.
  for (size_t& i : initialized_)
    if (i >= index) ++i;
}

void TXUnitTable::Initialize() {
  for (size_t i = 0; i < units_.size(); ++i) {
    // A repeated call starts just the units added since, or one that threw before.
    if (std::find(initialized_.begin(), initialized_.end(), i) != initialized_.end()) continue;
    if (OnUnit) OnUnit(units_[i], true);
    if (units_[i].Initialize) units_[i].Initialize();
    // Recorded only once Initialize has returned, which is what keeps a unit that threw out of
    // Finalize.
    initialized_.push_back(i);
  }
}

void TXUnitTable::Finalize() {
  // Nothing a work thread uses may go while it runs.
  plat::JoinAllThreads();
  while (!initialized_.empty()) {
    const size_t i = initialized_.back();
    // Removed before its Finalize runs, so if that throws, another call goes on with the next unit
    // and does not finalize this one twice.
    initialized_.pop_back();
    if (OnUnit) OnUnit(units_[i], false);
    if (units_[i].Finalize) units_[i].Finalize();
  }
}

std::vector<std::string> TXUnitTable::InitializedNames() const {
  std::vector<std::string> names;
  for (size_t i : initialized_) names.push_back(units_[i].Name);
  return names;
}

const std::vector<TXUnit>& CoreUnits() {
  // A lambda without captures converts to the plain function pointer and drops the result of the
  // call inside it. XCore.Timers shares the step of XCore.App but stands after it, so at shut-down
  // the waiting timers are freed before the core app.
  static const std::vector<TXUnit> units = {
      {stErrors, "XCore.Errors", &Errors::Startup, &Errors::Shutdown},
      {stEngine, "XCore.Engine", nullptr, nullptr},
      {stVersion, "XCore.Version", &Version::InitializeUnit, &Version::FinalizeUnit},
      {stApp, "XCore.App", [] { App::CreateCoreApp(); }, &App::FreeCoreApp},
      {stApp, "XCore.Timers", nullptr, &Timers::FinalizeUnit},
      {stIO, "XCore.IO", &IO::InitializeUnit, &IO::FinalizeUnit},
      {stScreen, "screen metrics", &Screen::InitializeUnit, nullptr},
      {stSystem, "XPlatform.System", &XPlatform::System::InitializeUnit,
       &XPlatform::System::FinalizeUnit},
      {stMessages, "XCore.Messages", &XPulse::App::InitializeMessages, nullptr},
      {stPulseApp, "XPulse.App", &XPulse::App::InitializeApp, &XPulse::App::FinalizeApp},
      {stParams, "XPulse.Params", &XPulse::App::InitializeParams, &XPulse::App::FinalizeParams},
      {stLocale, "XCore.Locale", [] { Locale::CVLocale(); }, nullptr},
      {stMediaTypes, "XMedia.Types", [] { XMedia::Types::DivTable(); }, nullptr},
      {stTrek, "XCode.Trek", &XCode::Trek::CreateCodeTrek, &XCode::Trek::FreeCodeTrek},
      {stColors, "XMedia.Colors", [] { XMedia::Colors::CosineRamp(); }, nullptr},
      {stMediaClasses, "XMedia.Classes", [] { XMedia::Graphics::Filters::SharedKernel(); },
       nullptr},
      {stFilters, "XMedia.Graphics.Filters", [] { XMedia::Graphics::Filters::WeightMapCache(); },
       nullptr},
      {stConverters, "XMedia.Graphics.Converters",
       &XMedia::Graphics::Converters::RegisterPictureClasses, nullptr},
      {stLanguage, "XPulse.Lg", &XPulse::Lg::InitializeUnit, &XPulse::Lg::FinalizeUnit},
      {stWorker, "XCore.Engine.Worker", [] { TXEmptyProgress::Shared(); }, nullptr},
      {stWindowUtils, "window utilities", [] { WinUtils::XMProgress(); }, nullptr},
  };
  return units;
}

TXUnitTable& Units() {
  // The table is never deleted, so it can still be used while static objects are being destroyed.
  static TXUnitTable* table = new TXUnitTable(CoreUnits());
  return *table;
}

void InitializeUnits() { Units().Initialize(); }
void FinalizeUnits() { Units().Finalize(); }

}  // namespace XCore::Startup
