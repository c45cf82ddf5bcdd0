// The text ids that the code asks the language table for. Their English
// wording lives in core/texts/english.txt, from which the build writes the
// English pack. The recovery engine's own ids are in recovery/recovery_texts.h;
// these are those the framework's and the wizard's windows name.
#pragma once

#include "core/text_id.h"

namespace core {

// Messages of the recovery flow.
inline constexpr TXText kTxtNoFilesFound{0x860073AB, 0};
inline constexpr TXText kTxtDiskDisconnected{0x8600EAFD, 0};
inline constexpr TXText kTxtStopWork{0x86004670, 0};
inline constexpr TXText kTxtStopScan{0x860069E4, 0};
inline constexpr TXText kTxtLeaveResults{0x8600E1DA, 0};
inline constexpr TXText kTxtFolderNotCreated{0x8600DE2A, 1};     // "%s": the folder
inline constexpr TXText kTxtNotEnoughSpace{0x86003120, 1};       // "%s": the drive
// Shown unformatted after the same-drive message, so it names no drive.
inline constexpr TXText kTxtChooseOtherDrive{0x8600CFB0, 0};
inline constexpr TXText kTxtRestoreOntoSource{0x860092E4, 0};

// The cluster read-error question.
inline constexpr TXText kTxtReadErrorCaption{0x810012DE, 0};
inline constexpr TXText kTxtClusterUnreadable{0x8200B100, 2};    // "%s of %s"
inline constexpr TXText kTxtClusterSize{0x8300FDA3, 1};          // "%s": bytes
inline constexpr TXText kTxtWhatNow{0x8600FB4A, 0};
inline constexpr TXText kTxtIgnoreAllErrors{0x8200E1E0, 0};
inline constexpr TXText kTxtDefaultChoice{0x8300BE50, 0};
inline constexpr TXText kTxtSkipThisCluster{0x82009214, 0};
inline constexpr TXText kTxtSkipClusters{0x8200817A, 0};
inline constexpr TXText kTxtFinishReading{0x8200452A, 0};

// The disk-image page.
inline constexpr TXText kTxtStatus{0x8200BCF5, 0};
inline constexpr TXText kTxtSaveLog{0x8100BE88, 0};
inline constexpr TXText kTxtTextFiles{0x8900A4E5, 0};
inline constexpr TXText kTxtAllFiles{0x89006017, 0};
inline constexpr TXText kTxtDiskImageFiles{0x8900D263, 0};

// The installer names a file it could not fetch or write as the network jobs do.
inline constexpr TXText kTxtNetFileFailed{0x86003175, 1};       // "%s": the file

// CVSetup's questions about files in place and its web and mail reports.
inline constexpr TXText kTxtSetupNewerFile{0x86007C39, 3};     // file, version, date
inline constexpr TXText kTxtSetupReplaceFile{0x8600E411, 3};   // file, version, date
inline constexpr TXText kTxtSetupPackageFile{0x8600D11F, 2};   // version, date
inline constexpr TXText kTxtSetupWebFailed{0x86005749, 1};     // address
inline constexpr TXText kTxtSetupMailFailed{0x86005151, 1};    // address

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
inline constexpr TXText kTxtInstWelcome{0x8200EB70, 1};  // title
inline constexpr TXText kTxtInstFinished{0x8200613F, 1};  // title
inline constexpr TXText kTxtInstRequired{0x8300C078, 0};
inline constexpr TXText kTxtInstReadmePage{0x810016B4, 0};
inline constexpr TXText kTxtInstLicensePage{0x81007AD9, 0};
inline constexpr TXText kTxtInstComponentsPage{0x81007B2A, 0};
inline constexpr TXText kTxtInstFolderPage{0x8100EDA9, 0};
inline constexpr TXText kTxtInstFolderApp{0x820079CF, 1};  // title
inline constexpr TXText kTxtInstFolderUpdate{0x8200831B, 1};  // update title
inline constexpr TXText kTxtInstIconsPage{0x810060B5, 0};
inline constexpr TXText kTxtInstUpgrade{0x81008066, 0};
inline constexpr TXText kTxtInstSkip{0x810030D4, 0};
inline constexpr TXText kTxtInstUpgrading{0x81008106, 0};
inline constexpr TXText kTxtInstFinishPage{0x8100F5CA, 0};
inline constexpr TXText kTxtInstFinishBtn{0x810048F4, 0};
inline constexpr TXText kTxtInstInstallFolder{0x810011F7, 0};
inline constexpr TXText kTxtInstComponents{0x8100524A, 0};
inline constexpr TXText kTxtInstOldVersion{0x86009F4E, 1};  // title
inline constexpr TXText kTxtInstNoReinstall{0x8600C787, 2};  // title twice
inline constexpr TXText kTxtInstExitSetup{0x86005AAC, 0};

// The uninstaller's question and its report of the end.
inline constexpr TXText kTxtUninstallAsk{0x86010100, 1};      // title
inline constexpr TXText kTxtUninstallDone{0x86010101, 1};     // title
inline constexpr TXText kTxtUninstallPartly{0x86010102, 2};   // title, what stayed
inline constexpr TXText kTxtStayHoldsFiles{0x86010103, 1};    // folder
inline constexpr TXText kTxtStayRefused{0x86010104, 1};       // file, folder or key
inline constexpr TXText kTxtStayFailed{0x86010105, 1};        // file, folder or key
inline constexpr TXText kTxtStayForSecondRun{0x86010106, 0};
inline constexpr TXText kTxtStayMore{0x86010107, 1};          // count
inline constexpr TXText kTxtStayAsRecord{0x8601010A, 0};
// The folder page's refusal of a folder that cannot be the install folder.
inline constexpr TXText kTxtInstFolderProtected{0x86010108, 2};  // title, folder
inline constexpr TXText kTxtInstFolderLink{0x86010109, 2};       // title, folder

// The installer engine: its command rows, running copies, failed items,
// logs, the question after a trial and the uninstall run. A failed item
// names its folder or file with kTxtFolderNotCreated or kTxtNetFileFailed,
// under kTxtReadErrorCaption.
inline constexpr TXText kTxtSetupClosing{0x8100121E, 0};       // followed by a blank and a title
inline constexpr TXText kTxtSetupStillRunning{0x86003E97, 2};  // title, title
inline constexpr TXText kTxtSetupCaption{0x8100A2A9, 0};
inline constexpr TXText kTxtSetupItemFailed{0x86002EE5, 1};    // item
inline constexpr TXText kTxtSetupStopped{0x8600BD8B, 0};
inline constexpr TXText kTxtSetupLogNotSaved{0x86008B5A, 0};
inline constexpr TXText kTxtSetupInstallAfterTrial{0x86005D68, 1};  // title
inline constexpr TXText kTxtUninstallErrorCaption{0x8100112C, 0};
inline constexpr TXText kTxtUninstallLogBroken{0x86003558, 1};      // file
inline constexpr TXText kTxtUninstallLogFilter{0x89002788, 0};

}  // namespace core
