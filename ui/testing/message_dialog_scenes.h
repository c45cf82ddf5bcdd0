// Scenes of the message dialog: a warning, a Yes/No question, the check-box
// form, a composed dialog and one without a picture, with English texts.
#pragma once

namespace ui::testing {

// Keeps the scenes linked into a program that names this.
void LinkMessageDialogScenes();

}  // namespace ui::testing
