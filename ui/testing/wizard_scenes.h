// Scenes of the wizard framework: the header panel alone at two widths, and
// the test wizard's pages with their header.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkWizardScenes();

}  // namespace ui::testing
