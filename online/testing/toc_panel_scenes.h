// Scenes of the catalogue's item panels: a small catalogue in groups, with
// pictures, rendered text, links and check boxes.
#pragma once

namespace online::testing {

// Keeps the scenes linked into a program that names this.
void LinkTocPanelScenes();

}  // namespace online::testing
