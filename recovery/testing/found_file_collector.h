// Adds what a worker announces as found to a collection, as the scan's filter
// does, so that later finds meet their duplicates.
#pragma once

#include <string>
#include <vector>

#include "recovery/work_gear.h"

namespace recovery::testing {

class TFoundFileCollector : public plat::TObject {
  PLAT_CLASS(TFoundFileCollector, plat::TObject)

 public:
  TXDRFileCollection Files;
  std::vector<std::string> Announced;  // extensions, in order

  void Listen(TXWorker& worker);
  void On(IXNotification* notification);
};

}  // namespace recovery::testing
