// Scenes of the framework's labels (plain, disabled, link, shadowed,
// wrapped with an ellipsis, right-justified, composed) and of the image
// control's positions and bevels.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkLabelScenes();

}  // namespace ui::testing
