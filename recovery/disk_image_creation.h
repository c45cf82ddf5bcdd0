// Disk-image creation: a failing card is best copied once and scanned from
// the copy. The image thread copies a whole volume, cluster by cluster, into
// an image file and appends the volume's description; when a cluster cannot
// be read it asks the user how to go on (ignore errors, skip this cluster,
// skip several, finish) and reports its course as log lines.
#pragma once

#include <cstdint>
#include <string>

#include "recovery/work_gear.h"

// What the cluster read-error question shows and answers.
struct TXDRClusterErrorData {
  enum : uint8_t {
    chNotAsked = 0,
    chIgnoreAll = 1,
    chSkipOne = 2,
    chSkipSeveral = 3,
    chFinish = 4
  };
  uint8_t Choice = chNotAsked;
  int64_t SkipCount = 10;     // clusters skipped for chSkipSeveral
  int64_t ClusterNumber = 0;  // 1-based number of the cluster that failed
  int64_t ClusterCount = 0;
  int64_t ClusterSize = 0;
};

// Asks the cluster read-error question on the main thread and writes the
// answer into Data (the wizard's dialog; tests script it).
class IXDRClusterErrorAsker {
 public:
  virtual ~IXDRClusterErrorAsker() = default;
  virtual void AskClusterError(TXDRClusterErrorData& data) = 0;
};

class TXDRDiskImageThread : public TXCustomDRThread {
  PLAT_CLASS(TXDRDiskImageThread, TXCustomDRThread)

 public:
  using TXCustomDRThread::TXCustomDRThread;
  std::string TargetFile;
  TXDRClusterErrorData Dialog;
  // Not owned; without one every read error is ignored.
  IXDRClusterErrorAsker* Asker = nullptr;
  std::string OperationText() const override { return "ImageFile"; }

 protected:
  void Work() override;

 private:
  void Log(const std::string& line);
  void LogBadRange();
  int64_t first_ = -1;
  int64_t last_ = -1;
};

// Copies the chosen volume into TargetFile (the command of the image page).
class TXDRDiskImageCreateWorkCommand : public TXDRWorkCommand {
  PLAT_CLASS(TXDRDiskImageCreateWorkCommand, TXDRWorkCommand)

 public:
  TXDRDiskImageCreateWorkCommand(TXDRWorkerGear* gear, int64_t disk_size, std::string disk_path,
                                 std::string target_file)
      : TXDRWorkCommand(gear, disk_size, std::move(disk_path)),
        TargetFile(std::move(target_file)) {}
  std::string TargetFile;
  TXCustomDRThread* CreateThread() override;
};

namespace XDR::Gears::Work::I {
// The current language's text of a log line by its id.
std::string LogText(uint32_t id);
}  // namespace XDR::Gears::Work::I
