// The text ids the recovery wizard asks the language table for, each with
// the number of arguments its callers format it with (0: shown as it
// stands). The build reads this table: a pattern in the English source whose
// placeholders differ from its entry here stops the build, so a text can
// never show a raw "%s" or drop an argument.
#pragma once

#include "core/text_id.h"

namespace wizard {

using TXWizardText = core::TXText;

// Buttons and captions the framework's windows share.
inline constexpr TXWizardText kTextOpenFolder{0x81000F42, 0};
inline constexpr TXWizardText kTextStop{0x81002A49, 0};
inline constexpr TXWizardText kTextOK{0x81004792, 0};
inline constexpr TXWizardText kTextHelp{0x81007E5A, 0};
inline constexpr TXWizardText kTextExit{0x81008C1F, 0};
inline constexpr TXWizardText kTextClose{0x8100CAD2, 0};

// The main window, the about box and the main module.
inline constexpr TXWizardText kTextAbout{0x81008CFE, 0};
inline constexpr TXWizardText kTextCheckForUpdates{0x8100F955, 0};
inline constexpr TXWizardText kTextVersion{0x8100117B, 0};
inline constexpr TXWizardText kTextLicenseAgreement{0x81006012, 0};
inline constexpr TXWizardText kTextSupport{0x82007CDE, 0};
inline constexpr TXWizardText kTextNoFilesFound{0x860073AB, 0};
inline constexpr TXWizardText kTextRightsNotice{0x86010002, 0};

// Page headers and the captions the page states give Next and Cancel.
inline constexpr TXWizardText kTextStart{0x81005E3F, 0};
inline constexpr TXWizardText kTextChooseAction{0x81003AF5, 0};
inline constexpr TXWizardText kTextSelectCard{0x81004BE2, 0};
inline constexpr TXWizardText kTextSelectFileTypes{0x8100EE89, 0};
inline constexpr TXWizardText kTextPleaseWait{0x8100503A, 0};
inline constexpr TXWizardText kTextRestoring{0x8100D382, 0};
inline constexpr TXWizardText kTextScanComplete{0x810067CC, 0};
inline constexpr TXWizardText kTextScanEndedEarly{0x8100C3DA, 0};
inline constexpr TXWizardText kTextRestore{0x8100BF5C, 0};
inline constexpr TXWizardText kTextFilesRestored{0x81006FF9, 0};
inline constexpr TXWizardText kTextRestoreIncomplete{0x810094F2, 0};
inline constexpr TXWizardText kTextImageReady{0x8100D967, 0};
inline constexpr TXWizardText kTextImageCancelled{0x81009D8E, 0};
inline constexpr TXWizardText kTextImageFailed{0x810077C6, 0};
inline constexpr TXWizardText kTextStartAgain{0x810048F4, 0};

// Questions and messages of the page states and the wizard's commands.
inline constexpr TXWizardText kTextStopWork{0x86004670, 0};
inline constexpr TXWizardText kTextStopScan{0x860069E4, 0};
inline constexpr TXWizardText kTextLeaveResults{0x8600E1DA, 0};
inline constexpr TXWizardText kTextLeaveResultsCheck{0x82004822, 0};
inline constexpr TXWizardText kTextNothingChecked{0x8600C238, 0};
inline constexpr TXWizardText kTextDriveNotOpened{0x8600EA2F, 0};
inline constexpr TXWizardText kTextSelectRestoreFolder{0x8100EDA9, 0};
inline constexpr TXWizardText kTextFolderNotCreated{0x8600DE2A, 1};  // the folder
inline constexpr TXWizardText kTextNotEnoughSpace{0x86003120, 1};    // the drive
// Shown unformatted after the same-drive message, so it names no drive.
inline constexpr TXWizardText kTextChooseOtherDrive{0x8600CFB0, 0};
inline constexpr TXWizardText kTextRestoreOntoSource{0x860092E4, 0};
inline constexpr TXWizardText kTextDiskDisconnected{0x8600EAFD, 0};
inline constexpr TXWizardText kTextDiskImageFiles{0x8900D263, 0};
// Our own id: a source the desktop user may not read.
inline constexpr TXWizardText kTextDeviceAccessRefused{0x86010001, 1};  // the device path
// Our own ids: why a scan or restore failed, and the error record under it.
inline constexpr TXWizardText kTextFilesNotWritten{0x86010045, 1};  // how many
inline constexpr TXWizardText kTextWorkFailed{0x860100EE, 0};
inline constexpr TXWizardText kTextErrorDetails{0x860100DE, 1};  // code, sub-code and text

// The welcome page.
inline constexpr TXWizardText kTextAboutProgram{0x8100ED30, 0};
inline constexpr TXWizardText kTextProgramDescription{0x8200EF6D, 0};
inline constexpr TXWizardText kTextTip{0x8100EC8F, 0};

// The disk page.
inline constexpr TXWizardText kTextSelectDrive{0x820090F9, 0};
inline constexpr TXWizardText kTextInsertCard{0x82001FA7, 0};
inline constexpr TXWizardText kTextFindCard{0x8200B67F, 0};
inline constexpr TXWizardText kTextRefreshDrives{0x8100C6C9, 0};
inline constexpr TXWizardText kTextSelectSize{0x8200131A, 0};
inline constexpr TXWizardText kTextPredefinedSize{0x82007493, 0};
inline constexpr TXWizardText kTextCustomSize{0x8200B0FE, 0};
inline constexpr TXWizardText kTextSizeUnknown{0x8200A165, 0};

// The scanning and results page.
inline constexpr TXWizardText kTextFoundFiles{0x8100ECBF, 0};
inline constexpr TXWizardText kTextSortBy{0x820005BE, 0};
inline constexpr TXWizardText kTextCheckAll{0x81005BEC, 0};
inline constexpr TXWizardText kTextUncheckAll{0x81001365, 0};
inline constexpr TXWizardText kTextShowThumbnails{0x820049ED, 0};
inline constexpr TXWizardText kTextShowDetails{0x820069E1, 0};
inline constexpr TXWizardText kTextColumnName{0x8100B1FE, 0};
inline constexpr TXWizardText kTextColumnImageSize{0x8100D407, 0};
inline constexpr TXWizardText kTextColumnSize{0x810065AA, 0};
inline constexpr TXWizardText kTextColumnType{0x810088D6, 0};
inline constexpr TXWizardText kTextColumnCreated{0x8100715B, 0};
inline constexpr TXWizardText kTextTimeUnknown{0x810022B1, 0};
inline constexpr TXWizardText kTextSortNone{0x82004E11, 0};
inline constexpr TXWizardText kTextSortName{0x8200BB9E, 0};
inline constexpr TXWizardText kTextSortImageSize{0x82005120, 0};
inline constexpr TXWizardText kTextSortSize{0x8200B5AB, 0};
inline constexpr TXWizardText kTextSortType{0x8200EA84, 0};
inline constexpr TXWizardText kTextSortCreated{0x820096C4, 0};
inline constexpr TXWizardText kTextQuickPreview{0x84008817, 0};
inline constexpr TXWizardText kTextPreviewLimit{0x83001769, 1};  // "600x600"
inline constexpr TXWizardText kTextMakingPreview{0x8200CC90, 0};
inline constexpr TXWizardText kTextPreviewFileSize{0x8200723D, 1};  // size text
inline constexpr TXWizardText kTextPreviewSizeOnly{0x8200CDDA, 1};  // size text
// The size text, then width x height.
inline constexpr TXWizardText kTextPreviewSizeAndPixels{0x82004209, 2};

// The disk-image page and the cluster read-error question.
inline constexpr TXWizardText kTextStatus{0x8200BCF5, 0};
inline constexpr TXWizardText kTextSaveLog{0x8100BE88, 0};
inline constexpr TXWizardText kTextTextFiles{0x8900A4E5, 0};
inline constexpr TXWizardText kTextAllFiles{0x89006017, 0};
inline constexpr TXWizardText kTextReadError{0x810012DE, 0};
inline constexpr TXWizardText kTextClusterUnreadable{0x8200B100, 2};  // cluster number, count
inline constexpr TXWizardText kTextClusterSize{0x8300FDA3, 1};        // bytes
inline constexpr TXWizardText kTextWhatNow{0x8600FB4A, 0};
inline constexpr TXWizardText kTextIgnoreAllErrors{0x8200E1E0, 0};
inline constexpr TXWizardText kTextDefaultChoice{0x8300BE50, 0};
inline constexpr TXWizardText kTextSkipThisCluster{0x82009214, 0};
inline constexpr TXWizardText kTextSkipClusters{0x8200817A, 0};
inline constexpr TXWizardText kTextFinishReading{0x8200452A, 0};
inline constexpr TXWizardText kTextClustersSuffix{0x87000A01, 0};
inline constexpr TXWizardText kTextLogNotSaved{0x87000A02, 1};  // file path
inline constexpr TXWizardText kTextLogOntoSource{0x87000A03, 0};

// The finish page.
inline constexpr TXWizardText kTextFilesSavedTo{0x8200158A, 0};

// Every entry above, for the checks that walk the table.
// clang-format off
inline constexpr TXWizardText kWizardTexts[] = {
    kTextOpenFolder, kTextStop, kTextOK, kTextHelp, kTextExit, kTextClose,
    kTextAbout, kTextCheckForUpdates, kTextVersion, kTextLicenseAgreement, kTextSupport,
    kTextNoFilesFound, kTextRightsNotice,
    kTextStart, kTextChooseAction, kTextSelectCard, kTextSelectFileTypes, kTextPleaseWait,
    kTextRestoring, kTextScanComplete, kTextScanEndedEarly, kTextRestore, kTextFilesRestored,
    kTextRestoreIncomplete, kTextImageReady, kTextImageCancelled, kTextImageFailed,
    kTextStartAgain,
    kTextStopWork, kTextStopScan, kTextLeaveResults, kTextLeaveResultsCheck, kTextNothingChecked,
    kTextDriveNotOpened, kTextSelectRestoreFolder, kTextFolderNotCreated, kTextNotEnoughSpace,
    kTextChooseOtherDrive, kTextRestoreOntoSource, kTextDiskDisconnected, kTextDiskImageFiles,
    kTextDeviceAccessRefused, kTextFilesNotWritten, kTextWorkFailed, kTextErrorDetails,
    kTextAboutProgram, kTextProgramDescription, kTextTip,
    kTextSelectDrive, kTextInsertCard, kTextFindCard, kTextRefreshDrives, kTextSelectSize,
    kTextPredefinedSize, kTextCustomSize, kTextSizeUnknown,
    kTextFoundFiles, kTextSortBy, kTextCheckAll, kTextUncheckAll, kTextShowThumbnails,
    kTextShowDetails, kTextColumnName, kTextColumnImageSize, kTextColumnSize, kTextColumnType,
    kTextColumnCreated, kTextTimeUnknown, kTextSortNone, kTextSortName, kTextSortImageSize,
    kTextSortSize, kTextSortType, kTextSortCreated, kTextQuickPreview, kTextPreviewLimit,
    kTextMakingPreview, kTextPreviewFileSize, kTextPreviewSizeOnly, kTextPreviewSizeAndPixels,
    kTextStatus, kTextSaveLog, kTextTextFiles, kTextAllFiles, kTextReadError,
    kTextClusterUnreadable, kTextClusterSize, kTextWhatNow, kTextIgnoreAllErrors,
    kTextDefaultChoice, kTextSkipThisCluster, kTextSkipClusters, kTextFinishReading,
    kTextClustersSuffix, kTextLogNotSaved, kTextLogOntoSource,
    kTextFilesSavedTo,
};
// clang-format on

}  // namespace wizard
