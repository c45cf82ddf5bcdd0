// Scenes of the help, card help and licence documents as the help viewer
// lays them out.
#pragma once

namespace wizard::testing {

// Keeps the document scenes linked into a program that names this.
void LinkDocumentScenes();

}  // namespace wizard::testing
