// The wizard's own questions and warnings as its pages put them (no files
// found, Stop or Continue, leaving the results, nothing ticked), and the
// help and licence viewers on the documents of the program's language pack.
#pragma once

namespace wizard::testing {

// Keeps the scenes linked into a program that names this.
void LinkProgramScenes();

}  // namespace wizard::testing
