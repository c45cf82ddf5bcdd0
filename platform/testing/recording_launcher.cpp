/*
 * Installs a desktop launcher that captures this, and clears it on destruction, before the
 * recorded list goes.
 */
#include "platform/testing/recording_launcher.h"

namespace plat::testing {

TRecordingLauncher::TRecordingLauncher() {
  SetDesktopLauncher([this](const TLaunch& launch) {
    launches_.push_back(launch);
    return Answer;
  });
}

TRecordingLauncher::~TRecordingLauncher() { SetDesktopLauncher({}); }

}  // namespace plat::testing
