// Scenes of every command-row variant, at 96 and at 120 pixels per inch,
// with the English captions.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkCommandRowScenes();

}  // namespace ui::testing
