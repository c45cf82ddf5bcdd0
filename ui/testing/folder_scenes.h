// Scenes of the folder chooser on a sample tree and of a marquee bar.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkFolderScenes();

}  // namespace ui::testing
