/*
 * Holds the English wording of the program's messages as a constant table of id and text, grouped
 * by the place that shows them: disk imaging, the recovery flow, the read-error question and the
 * log page. Nothing is looked up or formatted here; callers get the whole table and fill the
 * placeholders themselves. Placeholders carry no numbers, so their order in a sentence is part of
 * the contract: "Cluster %s of %s" given 12 and 500 reads "Cluster 12 of 500".
 */
#include "core/english_texts.h"

namespace core {

namespace {

// Placeholders are the safe formatter's ("%s"); ids of the top half keep
// "#13#10" as it stands, so line breaks are real ones here.
constexpr TEnglishText kTexts[] = {
    {1, "9"},  // the language's own id

    {kTxtImageCreating, "Creating the disk image file %s"},
    {kTxtImageBadCluster, "Unreadable cluster, written as zeros"},
    {kTxtImageBadClusters, "Unreadable clusters, written as zeros"},
    {kTxtImageSkippedClusters, "Skipped clusters, written as zeros"},
    {kTxtImageFinished, "The disk image file is complete."},
    {kTxtImageStoppedAt, "Stopped at cluster"},
    {kTxtImageCancelled, "Cancelled. The disk image file is incomplete."},
    {kTxtImageDiskDisconnected, "The disk was disconnected."},
    {kTxtImageReconnectDisk, "Connect the disk again and start over."},
    {kTxtImageTargetOnSource,
     "The disk image file %s would lie on the disk it copies. Choose a folder on another drive."},

    {kTxtSlowDiskQuestion,
     "The disk reads very slowly and may be damaged.\r\n"
     "Do you want to stop the scan and close the program?"},

    {kTxtNoFilesFound, "No photos, videos or music files were found on this disk."},
    {kTxtDiskDisconnected, "The disk was disconnected. Connect it again and start over."},
    {kTxtStopWork, "Do you want to stop?"},
    {kTxtStopScan, "Do you want to stop the scan?"},
    {kTxtLeaveResults, "The found files have not been saved yet. Do you want to leave?"},
    {kTxtFolderNotCreated, "The folder %s cannot be created."},
    {kTxtNotEnoughSpace, "There is not enough free space for the checked files."},
    {kTxtChooseOtherDrive, "Please choose a folder on another drive than %s."},
    {kTxtRestoreOntoSource,
     "The files cannot be saved onto the disk they are recovered from: that could overwrite "
     "them."},

    {kTxtClusterErrorCaption, "Read Error"},
    {kTxtClusterUnreadable, "Cluster %s of %s cannot be read."},
    {kTxtClusterSize, "cluster size: %s bytes"},
    {kTxtWhatNow, "What do you want to do now?"},
    {kTxtIgnoreAllErrors, "Ignore all errors and continue"},
    {kTxtDefaultChoice, "default"},
    {kTxtSkipThisCluster, "Skip this cluster"},
    {kTxtSkipClusters, "Skip"},
    {kTxtFinishReading, "Finish reading"},
    {kTxtOK, "OK"},

    {kTxtStatus, "Status"},
    {kTxtSaveLog, "Save Log"},
    {kTxtTextFiles, "Text files"},
    {kTxtAllFiles, "All files"},
    {kTxtDiskImageFiles, "Disk image files"},
};

}  // namespace

// The view stays valid for the whole run, because the table is static, and its length follows the
// array, so a new row needs no change here. Rows are not sorted by id: 0x8600EAFD stands before
// 0x86004670, so a binary search over this view would miss entries.
std::span<const TEnglishText> EnglishTexts() { return kTexts; }

}  // namespace core
