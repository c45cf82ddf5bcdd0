// A vertical list of rows on a skin panel: caption lines and check boxes
// with word-wrapped labels, each row bound to an object of the caller's. The
// installer lists its programs and their parts in it. Rows are placed from
// the top as they are added; the panel's height follows the last one.
#pragma once

#include <string>
#include <vector>

#include "platform/ext_controls.h"
#include "platform/std_controls.h"
#include "ui/labels.h"
#include "ui/skin_panel.h"

class TXComponentsPanel : public TXSkinPanel {
  PLAT_CLASS(TXComponentsPanel, TXSkinPanel)

 public:
  TXComponentsPanel() = default;
  explicit TXComponentsPanel(plat::TComponent* owner) : TXSkinPanel(owner) {}
  void Construct() override;

  // Removes every row; the next one goes to the top again.
  void Clear();
  // A caption line bound to `object`; answers the row's index.
  int AddCaption(const std::string& text, plat::TObject* object);
  int AddCheckBox(const std::string& text, bool checked, plat::TObject* object);
  // A checked box that checks itself again when clicked.
  int AddRequired(const std::string& text, plat::TObject* object);

  int Count() const { return static_cast<int>(rows_.size()); }
  // The row's box state; false for a caption line and outside the list.
  bool GetChecked(int index) const;
  // None outside the list; the box and its label are none on a caption line,
  // the caption label none on a box row.
  plat::TObject* Objects(int index) const;
  plat::TCheckBox* CheckBoxes(int index) const;
  TXLabel* CheckLabels(int index) const;
  TXLabel* Labels(int index) const;
  bool IsRequired(int index) const;
  // Where the next row goes.
  int Bottom() const { return bottom_; }

  // The handler of required boxes: a click leaves them checked.
  void RequiredCheckClick(plat::TObject* sender);

 private:
  struct TRow {
    TXLabel* Caption = nullptr;
    plat::TCheckBox* Box = nullptr;
    TXLabel* BoxLabel = nullptr;
    plat::TObject* Object = nullptr;
    bool Required = false;
  };
  const TRow* Row(int index) const;
  void RowAdded();
  void BoxLabelClick(plat::TObject* sender);

  std::vector<TRow> rows_;
  int bottom_ = 0;
};
