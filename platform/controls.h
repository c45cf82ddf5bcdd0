// Controls as the class library has them: the control (platform/control.h)
// and the windowed control that owns a window and the controls on it
// (platform/win_control.h), for the many callers that use both.
#pragma once

#include "platform/control.h"
#include "platform/win_control.h"
