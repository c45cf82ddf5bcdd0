// The order in which the framework's units create their process-wide objects
// at start-up (every unit after the units it uses) and free them at the end,
// in the reverse order. The program runs InitializeUnits before its main
// block and FinalizeUnits after its loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace XCore::Startup {

// Steps of the framework core's own units.
enum : int {
  stErrors = 1,
  stEngine = 2,
  stVersion = 3,
  stApp = 4,
  stIO = 5,
  stScreen = 6,
  stSystemImages = 7,
  stSystem = 8,
  stMessages = 9,
  stPulseApp = 10,
  stParams = 11,
  stLocale = 12,
  stIntervals = 13,
  stMediaTypes = 14,
  stTrek = 15,
  stStreams = 16,
  stColors = 17,
  stMediaClasses = 18,
  stFilters = 19,
  stConverters = 20,
  stLanguage = 21,
  stWorker = 22,
  stFiler = 23,
  stSystemFlags = 24,
  stWindowUtils = 25,
  stFilerImage = 26,
};

using TXUnitProc = void (*)();

struct TXUnit {
  int Step = 0;
  std::string Name;
  TXUnitProc Initialize = nullptr;
  TXUnitProc Finalize = nullptr;
};

// A table of units: run in step order (equal steps in the order they were
// added), finalized in the reverse order of their initialization.
class TXUnitTable {
 public:
  TXUnitTable() = default;
  explicit TXUnitTable(const std::vector<TXUnit>& units);

  void Add(int step, std::string name, TXUnitProc initialize, TXUnitProc finalize);
  // Initializes every unit not initialized yet. A unit that raises is not
  // finalized; the exception passes on, and the units before it stay up.
  void Initialize();
  // Joins the work threads still running, then finalizes the initialized
  // units, last first.
  void Finalize();
  std::vector<std::string> InitializedNames() const;

  // Called as each unit starts (true) and stops (false), whether or not it
  // has anything to do then: start-up can be followed by it.
  std::function<void(const TXUnit& unit, bool starting)> OnUnit;

 private:
  std::vector<TXUnit> units_;
  std::vector<size_t> initialized_;  // indexes, in order
};

// The framework core's units, in their fixed order. Nothing registers itself
// from a static object: a static library drops a source file that nothing
// else refers to, and its unit with it.
const std::vector<TXUnit>& CoreUnits();

// The process-wide table, made of the core's units; a program adds the units
// of its other layers (each at the step after the units it uses) before it
// runs InitializeUnits.
TXUnitTable& Units();
void InitializeUnits();
void FinalizeUnits();

}  // namespace XCore::Startup
