// Scenes of the help, card help and licence documents as the help viewer
// lays them out.
#pragma once

#include <string>

namespace wizard::testing {

// The document of that name in the wizard's own language pack, as RTF;
// empty when the pack has none.
std::string PackDocument(const std::string& name);

// Keeps the document scenes linked into a program that names this.
void LinkDocumentScenes();

}  // namespace wizard::testing
