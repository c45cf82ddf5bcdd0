// Stands in for the desktop while it lives: what the shell verbs and
// OpenWithDesktop would start is recorded instead, so tests of links, help
// and shortcuts start nothing real.
#pragma once

#include <vector>

#include "platform/process.h"

namespace plat::testing {

class TRecordingLauncher {
 public:
  TRecordingLauncher();
  ~TRecordingLauncher();
  TRecordingLauncher(const TRecordingLauncher&) = delete;
  TRecordingLauncher& operator=(const TRecordingLauncher&) = delete;

  const std::vector<TLaunch>& Launches() const { return launches_; }
  // What a launch answers; true unless a test wants a failing desktop.
  bool Answer = true;

 private:
  std::vector<TLaunch> launches_;
};

}  // namespace plat::testing
