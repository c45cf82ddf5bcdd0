// Scenes of the about box, at 96 and at 144 pixels per inch.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkAboutScenes();

}  // namespace ui::testing
