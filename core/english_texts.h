// The text ids that the code asks the language table for. Their English
// wording lives in core/texts/english.txt, from which the build writes the
// English pack. Ids of the form 0x87xxxxxx are the recovery engine's own (its
// log lines and questions); the others are those the framework's and the
// wizard's windows name.
#pragma once

#include <cstdint>

namespace core {

// The disk-image log (each line is the text, then ": " and cluster numbers).
inline constexpr uint32_t kTxtImageCreating = 0x87000101;       // "%s": the image file
inline constexpr uint32_t kTxtImageBadCluster = 0x87000102;
inline constexpr uint32_t kTxtImageBadClusters = 0x87000103;
inline constexpr uint32_t kTxtImageSkippedClusters = 0x87000104;
inline constexpr uint32_t kTxtImageFinished = 0x87000105;
inline constexpr uint32_t kTxtImageStoppedAt = 0x87000106;
inline constexpr uint32_t kTxtImageCancelled = 0x87000107;
inline constexpr uint32_t kTxtImageDiskDisconnected = 0x87000108;
inline constexpr uint32_t kTxtImageReconnectDisk = 0x87000109;
inline constexpr uint32_t kTxtImageTargetOnSource = 0x8700010A;  // "%s": the image file

// The question asked once when a disk reads very slowly during a scan.
inline constexpr uint32_t kTxtSlowDiskQuestion = 0x87000201;

// Messages of the recovery flow.
inline constexpr uint32_t kTxtNoFilesFound = 0x860073AB;
inline constexpr uint32_t kTxtDiskDisconnected = 0x8600EAFD;
inline constexpr uint32_t kTxtStopWork = 0x86004670;
inline constexpr uint32_t kTxtStopScan = 0x860069E4;
inline constexpr uint32_t kTxtLeaveResults = 0x8600E1DA;
inline constexpr uint32_t kTxtFolderNotCreated = 0x8600DE2A;     // "%s": the folder
inline constexpr uint32_t kTxtNotEnoughSpace = 0x86003120;       // "%s": the drive
// Shown unformatted after the same-drive message, so it names no drive.
inline constexpr uint32_t kTxtChooseOtherDrive = 0x8600CFB0;
inline constexpr uint32_t kTxtRestoreOntoSource = 0x860092E4;

// The cluster read-error question.
inline constexpr uint32_t kTxtClusterErrorCaption = 0x810012DE;
inline constexpr uint32_t kTxtClusterUnreadable = 0x8200B100;    // "%s of %s"
inline constexpr uint32_t kTxtClusterSize = 0x8300FDA3;          // "%s": bytes
inline constexpr uint32_t kTxtWhatNow = 0x8600FB4A;
inline constexpr uint32_t kTxtIgnoreAllErrors = 0x8200E1E0;
inline constexpr uint32_t kTxtDefaultChoice = 0x8300BE50;
inline constexpr uint32_t kTxtSkipThisCluster = 0x82009214;
inline constexpr uint32_t kTxtSkipClusters = 0x8200817A;
inline constexpr uint32_t kTxtFinishReading = 0x8200452A;
inline constexpr uint32_t kTxtOK = 0x81004792;
inline constexpr uint32_t kTxtDialogFailed = 0x8600E993;  // a dialog's window failed

// The folder chooser's new-folder button and the name it gives a new folder.
inline constexpr uint32_t kTxtNewFolderButton = 0x810064BF;
inline constexpr uint32_t kTxtNewFolderName = 0x810083FE;

// The help viewer: its default caption, its save button and the filter of its save dialog.
inline constexpr uint32_t kTxtHelp = 0x81007E5A;
inline constexpr uint32_t kTxtSave = 0x8100A5F2;
inline constexpr uint32_t kTxtRichTextFiles = 0x890005DC;

// The about box: its caption, its updates button and the word before the version.
inline constexpr uint32_t kTxtAbout = 0x81008CFE;
inline constexpr uint32_t kTxtCheckForUpdates = 0x8100F955;
inline constexpr uint32_t kTxtVersion = 0x8100117B;

// The captions of the command rows' buttons.
inline constexpr uint32_t kTxtClose = 0x8100CAD2;
inline constexpr uint32_t kTxtContinue = 0x81005034;
inline constexpr uint32_t kTxtYes = 0x8100AF97;
inline constexpr uint32_t kTxtNo = 0x8100B6D6;
inline constexpr uint32_t kTxtStop = 0x81002A49;
inline constexpr uint32_t kTxtBack = 0x8100257F;
inline constexpr uint32_t kTxtNext = 0x81006A0E;
inline constexpr uint32_t kTxtExit = 0x81008C1F;
inline constexpr uint32_t kTxtRun = 0x81003288;
inline constexpr uint32_t kTxtOpenFolder = 0x81000F42;
inline constexpr uint32_t kTxtCancel = 0x8100BEF5;
inline constexpr uint32_t kTxtOpen = 0x810016B8;

// The message dialog's check box when the caller gives no text.
inline constexpr uint32_t kTxtDoNotShowAgain = 0x8200B1F5;

// The disk-image page.
inline constexpr uint32_t kTxtStatus = 0x8200BCF5;
inline constexpr uint32_t kTxtSaveLog = 0x8100BE88;
inline constexpr uint32_t kTxtTextFiles = 0x8900A4E5;
inline constexpr uint32_t kTxtAllFiles = 0x89006017;
inline constexpr uint32_t kTxtDiskImageFiles = 0x8900D263;

// Network jobs: progress, rate and summary patterns, unit words, messages.
inline constexpr uint32_t kTxtNetProgress = 0x8200D415;         // left, done, total, percent
inline constexpr uint32_t kTxtNetProgressUnknown = 0x8200C8FC;  // done
inline constexpr uint32_t kTxtNetRate = 0x82000712;             // rate
inline constexpr uint32_t kTxtNetSummary = 0x8200F2A9;          // size, duration
inline constexpr uint32_t kTxtHours = 0x83008E4C;
inline constexpr uint32_t kTxtMinutes = 0x8300CBAA;
inline constexpr uint32_t kTxtSeconds = 0x830078F3;
inline constexpr uint32_t kTxtNetFileFailed = 0x86003175;       // "%s": the file
inline constexpr uint32_t kTxtNetFailed = 0x86006DC8;

// The online catalogue and the download dialog.
inline constexpr uint32_t kTxtTocCaption = 0x8100BA12;
inline constexpr uint32_t kTxtTocEmpty = 0x8600F77D;
inline constexpr uint32_t kTxtDownloadCaption = 0x8100C192;
inline constexpr uint32_t kTxtDownloadComplete = 0x810010C2;
inline constexpr uint32_t kTxtCloseWhenDone = 0x82007C89;
inline constexpr uint32_t kTxtConnecting = 0x810091B5;  // shown followed by "..."
inline constexpr uint32_t kTxtProgramNotSigned = 0x8600A5C3;

// CVSetup's questions about files in place and its web and mail reports.
inline constexpr uint32_t kTxtSetupNewerFile = 0x86007C39;     // file, version, date
inline constexpr uint32_t kTxtSetupReplaceFile = 0x8600E411;   // file, version, date
inline constexpr uint32_t kTxtSetupPackageFile = 0x8600D11F;   // version, date
inline constexpr uint32_t kTxtSetupWebFailed = 0x86005749;     // address
inline constexpr uint32_t kTxtSetupMailFailed = 0x86005151;    // address

// The installer's wizard window: captions, page titles, the summary's
// headings and its warnings.
inline constexpr uint32_t kTxtInstSetupCaption = 0x8100A701;
inline constexpr uint32_t kTxtInstSetupTitle = 0x8100A12A;
inline constexpr uint32_t kTxtInstNextBtn = 0x81002000;
inline constexpr uint32_t kTxtInstAcceptLicense = 0x8200F0CF;
inline constexpr uint32_t kTxtInstIconsIntro = 0x8200ED51;
inline constexpr uint32_t kTxtInstIconsHint = 0x8200606E;
inline constexpr uint32_t kTxtInstProgramGroup = 0x8100BC9B;
inline constexpr uint32_t kTxtInstExistingGroups = 0x810003AB;
inline constexpr uint32_t kTxtInstDesktopShortcut = 0x820096FF;
inline constexpr uint32_t kTxtInstStartIntro = 0x8200043D;
inline constexpr uint32_t kTxtInstStartHint = 0x8200AC64;
inline constexpr uint32_t kTxtInstCurrentSettings = 0x8100BABA;
inline constexpr uint32_t kTxtInstUpgradeIntro = 0x82008C19;
inline constexpr uint32_t kTxtInstUpgradeFolder = 0x820073FA;
inline constexpr uint32_t kTxtInstLaunchProgram = 0x8200AE77;
inline constexpr uint32_t kTxtInstWelcome = 0x8200EB70;  // title
inline constexpr uint32_t kTxtInstFinished = 0x8200613F;  // title
inline constexpr uint32_t kTxtInstRequired = 0x8300C078;
inline constexpr uint32_t kTxtInstReadmePage = 0x810016B4;
inline constexpr uint32_t kTxtInstLicensePage = 0x81007AD9;
inline constexpr uint32_t kTxtInstComponentsPage = 0x81007B2A;
inline constexpr uint32_t kTxtInstFolderPage = 0x8100EDA9;
inline constexpr uint32_t kTxtInstFolderApp = 0x820079CF;  // title
inline constexpr uint32_t kTxtInstFolderUpdate = 0x8200831B;  // update title
inline constexpr uint32_t kTxtInstIconsPage = 0x810060B5;
inline constexpr uint32_t kTxtInstUpgrade = 0x81008066;
inline constexpr uint32_t kTxtInstSkip = 0x810030D4;
inline constexpr uint32_t kTxtInstUpgrading = 0x81008106;
inline constexpr uint32_t kTxtInstFinishPage = 0x8100F5CA;
inline constexpr uint32_t kTxtInstFinishBtn = 0x810048F4;
inline constexpr uint32_t kTxtInstInstallFolder = 0x810011F7;
inline constexpr uint32_t kTxtInstComponents = 0x8100524A;
inline constexpr uint32_t kTxtInstOldVersion = 0x86009F4E;  // title
inline constexpr uint32_t kTxtInstNoReinstall = 0x8600C787;  // title twice
inline constexpr uint32_t kTxtInstExitSetup = 0x86005AAC;
inline constexpr uint32_t kTxtInstLinkFailedCaption = 0x810012DE;

// The uninstaller's question and its report of the end.
inline constexpr uint32_t kTxtUninstallAsk = 0x86010100;      // title
inline constexpr uint32_t kTxtUninstallDone = 0x86010101;     // title
inline constexpr uint32_t kTxtUninstallPartly = 0x86010102;   // title, what stayed
inline constexpr uint32_t kTxtStayHoldsFiles = 0x86010103;    // folder
inline constexpr uint32_t kTxtStayRefused = 0x86010104;       // file, folder or key
inline constexpr uint32_t kTxtStayFailed = 0x86010105;        // file, folder or key
inline constexpr uint32_t kTxtStayForSecondRun = 0x86010106;
inline constexpr uint32_t kTxtStayMore = 0x86010107;          // count
inline constexpr uint32_t kTxtStayAsRecord = 0x8601010A;
// The folder page's refusal of a folder that cannot be the install folder.
inline constexpr uint32_t kTxtInstFolderProtected = 0x86010108;  // title, folder
inline constexpr uint32_t kTxtInstFolderLink = 0x86010109;       // title, folder

// The installer engine: its command rows, running copies, failed items,
// logs, the question after a trial and the uninstall run. A failed item
// names its folder or file with kTxtFolderNotCreated or kTxtNetFileFailed,
// under kTxtClusterErrorCaption.
inline constexpr uint32_t kTxtInstall = 0x81004B54;
inline constexpr uint32_t kTxtNoThanks = 0x810023E3;
inline constexpr uint32_t kTxtResume = 0x81004F0D;
inline constexpr uint32_t kTxtExitSetup = 0x81009C03;
inline constexpr uint32_t kTxtRename = 0x8100B3C2;
inline constexpr uint32_t kTxtOverwrite = 0x81004795;
inline constexpr uint32_t kTxtSetupClosing = 0x8100121E;       // followed by a blank and a title
inline constexpr uint32_t kTxtSetupStillRunning = 0x86003E97;  // title, title
inline constexpr uint32_t kTxtSetupCaption = 0x8100A2A9;
inline constexpr uint32_t kTxtSetupItemFailed = 0x86002EE5;    // item
inline constexpr uint32_t kTxtSetupStopped = 0x8600BD8B;
inline constexpr uint32_t kTxtSetupLogNotSaved = 0x86008B5A;
inline constexpr uint32_t kTxtSetupInstallAfterTrial = 0x86005D68;  // title
inline constexpr uint32_t kTxtUninstallErrorCaption = 0x8100112C;
inline constexpr uint32_t kTxtUninstallLogBroken = 0x86003558;      // file
inline constexpr uint32_t kTxtUninstallLogFilter = 0x89002788;


// Texts used as format patterns, with the number of arguments they take.
struct TXFormatText {
  uint32_t Id;
  int Args;
};
inline constexpr TXFormatText kFormatTexts[] = {
    {kTxtImageCreating, 1},     {kTxtImageTargetOnSource, 1}, {kTxtFolderNotCreated, 1},
    {kTxtNotEnoughSpace, 1},    {kTxtClusterUnreadable, 2},   {kTxtClusterSize, 1},
    {kTxtNetProgress, 4}, {kTxtNetProgressUnknown, 1}, {kTxtNetRate, 1}, {kTxtNetSummary, 2},
    {kTxtNetFileFailed, 1},
    {kTxtSetupNewerFile, 3}, {kTxtSetupReplaceFile, 3}, {kTxtSetupPackageFile, 2},
    {kTxtSetupWebFailed, 1}, {kTxtSetupMailFailed, 1},
    {kTxtInstWelcome, 1}, {kTxtInstFinished, 1}, {kTxtInstFolderApp, 1}, {kTxtInstFolderUpdate, 1},
    {kTxtInstOldVersion, 1}, {kTxtInstNoReinstall, 2},
    {kTxtUninstallAsk, 1}, {kTxtUninstallDone, 1}, {kTxtUninstallPartly, 2},
    {kTxtStayHoldsFiles, 1}, {kTxtStayRefused, 1}, {kTxtStayFailed, 1}, {kTxtStayMore, 1},
    {kTxtInstFolderProtected, 2}, {kTxtInstFolderLink, 2},
    {kTxtSetupStillRunning, 2}, {kTxtSetupItemFailed, 1}, {kTxtSetupInstallAfterTrial, 1}, {kTxtUninstallLogBroken, 1},
};

}  // namespace core
