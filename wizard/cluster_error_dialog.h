// The question the disk-image thread puts when a cluster of the volume
// cannot be read: ignore every error, skip this cluster, skip a number of
// clusters, or finish reading. The thread asks through a synchronous call to
// the main thread; the form is made for each question and released after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/std_controls.h"
#include "recovery/disk_image_creation.h"
#include "ui/base_forms.h"
#include "ui/buttons.h"
#include "ui/custom_dialog.h"
#include "ui/images.h"
#include "ui/labels.h"
#include "ui/panels.h"

// The typed skip count: anything that is not a number, or is below 1, is 1
// (0 would read and ask about the same cluster again without end).
int64_t ClusterSkipCount(std::string_view text);

class TXDRClusterErrorFrm : public TXWinForm {
  PLAT_CLASS(TXDRClusterErrorFrm, TXWinForm)

 public:
  TXDRClusterErrorFrm() = default;
  explicit TXDRClusterErrorFrm(plat::TComponent* owner) : TXWinForm(owner) {}
  void Construct() override;
  void Localize() override;

  void ShowValues(int64_t cluster_size, int64_t cluster_count, int64_t cluster_number,
                  int64_t skip_count);
  // Checks the radio of a choice (TXDRClusterErrorData's codes); any other
  // value checks "ignore".
  void SetChoice(uint8_t choice);
  // The checked radio as a choice code.
  uint8_t Choice() const;
  int64_t SkipCount() const { return ClusterSkipCount(SkipEdit->Text()); }

  TXImage* ErrorImage = nullptr;
  TXLabel* Label1 = nullptr;
  TXLabel* Label2 = nullptr;
  TXGroupBox* GroupBox1 = nullptr;
  TXRadioButton* IgnoreBtn = nullptr;
  TXRadioButton* Skip1Btn = nullptr;
  TXRadioButton* SkipNBtn = nullptr;
  plat::TEdit* SkipEdit = nullptr;
  TXLabel* ClustersLabel = nullptr;
  TXRadioButton* FinishBtn = nullptr;
  TXButton* OKBtn = nullptr;

 protected:
  void InitializeForm() override;
};

class TXDRClusterErrorDialog : public TXCustomWinDialog, public IXDRClusterErrorAsker {
  PLAT_CLASS(TXDRClusterErrorDialog, TXCustomWinDialog)

 public:
  TXDRClusterErrorDialog() = default;
  explicit TXDRClusterErrorDialog(plat::TComponent* owner) { PreConstruct(owner); }

  // Set before each question, read back after it.
  uint8_t Choice = TXDRClusterErrorData::chNotAsked;
  int64_t SkipCount = 10;
  int64_t ClusterNumber = 0;
  int64_t ClusterCount = 0;
  int64_t ClusterSize = 0;

  void Localize() override;
  // Main thread: shows the question for `data` and writes the answer back.
  void AskClusterError(TXDRClusterErrorData& data) override;

 protected:
  void InitDialog() override;
  // The values and the previous choice into the form, the modal show; 1.
  int ShowFormModal() override;
  // The answer is read from the form however it closed.
  void DoExecuted() override;
};
