// The text ids the installer and the uninstaller ask the language table for.
// Their English wording lives in core/texts/english.txt (CVSetup's own pack
// overrides a few with installer/texts/setup_english.txt); the buttons of
// their command rows are ui's (ui/ui_texts.h).
#pragma once

#include "core/text_id.h"

namespace installer {

using core::TXText;

// The caption of failed steps and of links that could not be opened (the
// wizard's "Read Error"; CVSetup's pack words it as its own), and the texts
// that name a failed folder or file, which the wizard and the network jobs
// show too: one id, one text in every pack.
inline constexpr TXText kTxtInstErrorCaption{0x810012DE, 0};
inline constexpr TXText kTxtFolderNotCreated{0x8600DE2A, 1};  // "%s": the folder
inline constexpr TXText kTxtNetFileFailed{0x86003175, 1};     // "%s": the file

// CVSetup's questions about files in place and its web and mail reports.
inline constexpr TXText kTxtSetupNewerFile{0x86007C39, 3};    // file, version, date
inline constexpr TXText kTxtSetupReplaceFile{0x8600E411, 3};  // file, version, date
inline constexpr TXText kTxtSetupPackageFile{0x8600D11F, 2};  // version, date
inline constexpr TXText kTxtSetupWebFailed{0x86005749, 1};    // address
inline constexpr TXText kTxtSetupMailFailed{0x86005151, 1};   // address

// The installer's wizard window: captions, page titles, the summary's
// headings and its warnings.
inline constexpr TXText kTxtInstSetupCaption{0x8100A701, 0};
inline constexpr TXText kTxtInstSetupTitle{0x8100A12A, 0};
inline constexpr TXText kTxtInstNextBtn{0x81002000, 0};
inline constexpr TXText kTxtInstAcceptLicense{0x8200F0CF, 0};
inline constexpr TXText kTxtInstIconsIntro{0x8200ED51, 0};
inline constexpr TXText kTxtInstIconsHint{0x8200606E, 0};
inline constexpr TXText kTxtInstProgramGroup{0x8100BC9B, 0};
inline constexpr TXText kTxtInstExistingGroups{0x810003AB, 0};
inline constexpr TXText kTxtInstDesktopShortcut{0x820096FF, 0};
inline constexpr TXText kTxtInstStartIntro{0x8200043D, 0};
inline constexpr TXText kTxtInstStartHint{0x8200AC64, 0};
inline constexpr TXText kTxtInstCurrentSettings{0x8100BABA, 0};
inline constexpr TXText kTxtInstUpgradeIntro{0x82008C19, 0};
inline constexpr TXText kTxtInstUpgradeFolder{0x820073FA, 0};
inline constexpr TXText kTxtInstLaunchProgram{0x8200AE77, 0};
inline constexpr TXText kTxtInstWelcome{0x8200EB70, 1};   // title
inline constexpr TXText kTxtInstFinished{0x8200613F, 1};  // title
inline constexpr TXText kTxtInstRequired{0x8300C078, 0};
inline constexpr TXText kTxtInstReadmePage{0x810016B4, 0};
inline constexpr TXText kTxtInstLicensePage{0x81007AD9, 0};
inline constexpr TXText kTxtInstComponentsPage{0x81007B2A, 0};
inline constexpr TXText kTxtInstFolderPage{0x8100EDA9, 0};
inline constexpr TXText kTxtInstFolderApp{0x820079CF, 1};     // title
inline constexpr TXText kTxtInstFolderUpdate{0x8200831B, 1};  // update title
inline constexpr TXText kTxtInstIconsPage{0x810060B5, 0};
inline constexpr TXText kTxtInstUpgrade{0x81008066, 0};
inline constexpr TXText kTxtInstSkip{0x810030D4, 0};
inline constexpr TXText kTxtInstUpgrading{0x81008106, 0};
inline constexpr TXText kTxtInstFinishPage{0x8100F5CA, 0};
inline constexpr TXText kTxtInstFinishBtn{0x810048F4, 0};
inline constexpr TXText kTxtInstInstallFolder{0x810011F7, 0};
inline constexpr TXText kTxtInstComponents{0x8100524A, 0};
inline constexpr TXText kTxtInstOldVersion{0x86009F4E, 1};   // title
inline constexpr TXText kTxtInstNoReinstall{0x8600C787, 2};  // title twice
inline constexpr TXText kTxtInstExitSetup{0x86005AAC, 0};

// The uninstaller's question and its report of the end.
inline constexpr TXText kTxtUninstallAsk{0x86010100, 1};     // title
inline constexpr TXText kTxtUninstallDone{0x86010101, 1};    // title
inline constexpr TXText kTxtUninstallPartly{0x86010102, 2};  // title, what stayed
inline constexpr TXText kTxtStayHoldsFiles{0x86010103, 1};   // folder
inline constexpr TXText kTxtStayRefused{0x86010104, 1};      // file, folder or key
inline constexpr TXText kTxtStayFailed{0x86010105, 1};       // file, folder or key
inline constexpr TXText kTxtStayForSecondRun{0x86010106, 0};
inline constexpr TXText kTxtStayMore{0x86010107, 1};  // count
inline constexpr TXText kTxtStayAsRecord{0x8601010A, 0};
// The folder page's refusal of a folder that cannot be the install folder.
inline constexpr TXText kTxtInstFolderProtected{0x86010108, 2};  // title, folder
inline constexpr TXText kTxtInstFolderLink{0x86010109, 2};       // title, folder

// The installer engine: running copies, failed items, logs, the question
// after a trial and the uninstall run. A failed item names its folder or
// file with kTxtFolderNotCreated or kTxtNetFileFailed, under
// kTxtInstErrorCaption.
inline constexpr TXText kTxtSetupClosing{0x8100121E, 0};       // followed by a blank and a title
inline constexpr TXText kTxtSetupStillRunning{0x86003E97, 2};  // title, title
inline constexpr TXText kTxtSetupCaption{0x8100A2A9, 0};
inline constexpr TXText kTxtSetupItemFailed{0x86002EE5, 1};  // item
inline constexpr TXText kTxtSetupStopped{0x8600BD8B, 0};
inline constexpr TXText kTxtSetupLogNotSaved{0x86008B5A, 0};
inline constexpr TXText kTxtSetupInstallAfterTrial{0x86005D68, 1};  // title
inline constexpr TXText kTxtUninstallErrorCaption{0x8100112C, 0};
inline constexpr TXText kTxtUninstallLogBroken{0x86003558, 1};  // file
inline constexpr TXText kTxtUninstallLogFilter{0x89002788, 0};

}  // namespace installer
