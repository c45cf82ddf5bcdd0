// The installer's windows, for scripts/screenshots.
#pragma once

namespace installer_testing {

// Keeps the language and install-or-try dialog scenes linked into a program
// that names this.
void LinkLanguageDialogScenes();

}  // namespace installer_testing
