// Scenes of the download dialog (connecting in marquee, running, done with
// the offer to run the file) and of the catalogue window.
#pragma once

namespace online::testing {

// Keeps the scenes linked into a program that names this.
void LinkOnlineScenes();

}  // namespace online::testing
