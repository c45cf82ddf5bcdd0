// Scenes of the framework's panels: group boxes in their three frame
// styles, skin panels of every bevel shape, and group panels rolled up and
// unrolled.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkPanelScenes();

}  // namespace ui::testing
