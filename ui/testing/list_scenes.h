// Scenes of the framework's list view as the results and file-types pages
// use it: thumbnails in groups with checks, details sorted by a column, and
// small icons in groups.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkListScenes();

}  // namespace ui::testing
