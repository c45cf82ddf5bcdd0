// Scenes of the dialog components: a dialog with its content frame and
// command row, sized and placed as a modal run would.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkDialogScenes();

}  // namespace ui::testing
