// Scenes of the rich edit: a rich text rendered into a bitmap.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkRichEditScenes();

}  // namespace ui::testing
