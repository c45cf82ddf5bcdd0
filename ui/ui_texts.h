// The text ids the framework's windows ask the language table for: the
// buttons of the command rows and dialogs, the folder chooser, the help
// viewer and the about box. Their English wording lives in
// core/texts/english.txt; the programs' windows above ui use these ids for
// the same buttons.
#pragma once

#include "core/text_id.h"

namespace ui {

using core::TXText;

// The captions of the command rows' buttons.
inline constexpr TXText kTxtOK{0x81004792, 0};
inline constexpr TXText kTxtClose{0x8100CAD2, 0};
inline constexpr TXText kTxtContinue{0x81005034, 0};
inline constexpr TXText kTxtYes{0x8100AF97, 0};
inline constexpr TXText kTxtNo{0x8100B6D6, 0};
inline constexpr TXText kTxtStop{0x81002A49, 0};
inline constexpr TXText kTxtBack{0x8100257F, 0};
inline constexpr TXText kTxtNext{0x81006A0E, 0};
inline constexpr TXText kTxtExit{0x81008C1F, 0};
inline constexpr TXText kTxtRun{0x81003288, 0};
inline constexpr TXText kTxtOpenFolder{0x81000F42, 0};
inline constexpr TXText kTxtCancel{0x8100BEF5, 0};
inline constexpr TXText kTxtOpen{0x810016B8, 0};
// The rows the installer's questions show.
inline constexpr TXText kTxtInstall{0x81004B54, 0};
inline constexpr TXText kTxtNoThanks{0x810023E3, 0};
inline constexpr TXText kTxtResume{0x81004F0D, 0};
inline constexpr TXText kTxtExitSetup{0x81009C03, 0};
inline constexpr TXText kTxtRename{0x8100B3C2, 0};
inline constexpr TXText kTxtOverwrite{0x81004795, 0};

// The message dialog's check box when the caller gives no text, and the
// message shown when a dialog's window failed.
inline constexpr TXText kTxtDoNotShowAgain{0x8200B1F5, 0};
inline constexpr TXText kTxtDialogFailed{0x8600E993, 0};

// The folder chooser's new-folder button and the name it gives a new folder.
inline constexpr TXText kTxtNewFolderButton{0x810064BF, 0};
inline constexpr TXText kTxtNewFolderName{0x810083FE, 0};

// The help viewer: its default caption, its save button and the filter of its save dialog.
inline constexpr TXText kTxtHelp{0x81007E5A, 0};
inline constexpr TXText kTxtSave{0x8100A5F2, 0};
inline constexpr TXText kTxtRichTextFiles{0x890005DC, 0};

// The about box: its caption, its updates button and the word before the version.
inline constexpr TXText kTxtAbout{0x81008CFE, 0};
inline constexpr TXText kTxtCheckForUpdates{0x8100F955, 0};
inline constexpr TXText kTxtVersion{0x8100117B, 0};

}  // namespace ui
