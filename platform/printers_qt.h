// The toolkit's printer behind plat::Printer(), for the platform's own
// sources that draw pages on it; nothing above the platform includes this.
#pragma once

#include <QPrinter>

namespace plat::detail {

QPrinter& PrinterDevice();

}  // namespace plat::detail
