/*
 * Holds the rows of command buttons as function-local constants and the one asker pointer the
 * install actions share. A row is built on its first call and keeps its address until the program
 * ends, so other code can tell rows apart by comparing pointers.
 */
#include "installer/install_asker.h"

namespace XInstallV::Actions {

namespace {
// Not owned: setting another asker or null deletes nothing, so whoever sets it keeps it alive.
IXInstallAsker* g_asker = nullptr;
}

const TXCmdRowKind& TXCmdOKCancel() {
  static const TXCmdRowKind k{"TXCmdOKCancel", {{0x81004792, mrOk}, {0x8100BEF5, mrCancel}}, 1};
  return k;
}
const TXCmdRowKind& TXCmdInstallNoThanks() {
  static const TXCmdRowKind k{
      "TXCmdInstallNoThanks", {{0x81004B54, mrOk}, {0x810023E3, mrCancel}}, 1};
  return k;
}
const TXCmdRowKind& TXCmdResumeExitSetup() {
  static const TXCmdRowKind k{
      "TXCmdResumeExitSetup", {{0x81004F0D, mrOk}, {0x81009C03, mrCancel}}, -1};
  return k;
}
const TXCmdRowKind& TXCmdRenameOverwriteCancel() {
  static const TXCmdRowKind k{
      "TXCmdRenameOverwriteCancel",
      {{0x8100B3C2, mrRename}, {0x81004795, mrOverwrite}, {0x8100BEF5, mrCancel}},
      2};
  return k;
}
const TXCmdRowKind& TXCmdYesNo() {
  static const TXCmdRowKind k{"TXCmdYesNo", {{0, mrYes}, {0, mrNo}}, 1};
  return k;
}

IXInstallAsker* InstallAsker() { return g_asker; }
void SetInstallAsker(IXInstallAsker* asker) { g_asker = asker; }

}  // namespace XInstallV::Actions
