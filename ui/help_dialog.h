// The viewer for rich-text documents (the help and the licence of the
// language pack): a modal window with a read-only rich edit that shows one
// RTF document, follows its web and mail links, and closes with one button.
// Language packs are files users receive, so a link opens only when it is a
// web or mail address; a file, a program or another scheme does nothing.
#pragma once

#include <string>

#include "core/stream_containers.h"
#include "platform/save_dialog.h"
#include "ui/buttons.h"
#include "ui/generic_dialogs.h"
#include "ui/rich_edit.h"

class TXHelpDialogOptions : public XPulse::Dlgs::TXDialogData {
  PLAT_CLASS(TXHelpDialogOptions, XPulse::Dlgs::TXDialogData)

 public:
  using TXDialogData::TXDialogData;

  // Empty: the default caption of the current language.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value) { caption_ = value; }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  std::string caption_;
};

namespace ui {

// What a link of a shown document opens: a web address (a bare "www."
// address as http), or a mail address; anything else is not followed.
struct THelpLinkTarget {
  enum TKind { hlNone, hlWeb, hlMail } Kind = hlNone;
  std::string Address;
};
THelpLinkTarget HelpLinkTarget(const std::string& url_text);

}  // namespace ui

class TXHelpFrm : public TXCustomForm,
                  public XPulse::Dlgs::IXOptionsReader<TXHelpDialogOptions>,
                  public XPulse::Dlgs::IXDataReader<TXStreamObject> {
  PLAT_CLASS(TXHelpFrm, TXCustomForm)

 public:
  TXHelpFrm() = default;
  explicit TXHelpFrm(plat::TComponent* owner) : TXCustomForm(owner) {}
  void Construct() override;

  IXObserver* GetObserver() override { return TXCustomForm::GetObserver(); }
  void ReadOptions(TXHelpDialogOptions* options) override;
  // The data stream from its start as rich text; no data, or text that does
  // not decode, empties the viewer.
  void ReadData(TXStreamObject* data) override;
  void Localize() override;

  TXRichEdit* HelpRichEdit = nullptr;
  TXButton* CloseBtn = nullptr;
  // Hidden: the viewer offers no saving.
  TXButton* SaveBtn = nullptr;
  plat::TSaveDialog& SaveDlg() { return save_dlg_; }

  // Left clicks only; web links go to the browser, mail links to the mail
  // program, every other link is ignored.
  void HelpRichEditURLClick(plat::TObject* sender, const std::string& url_text,
                            plat::TMouseButton button);
  void CloseBtnClick(plat::TObject* sender);

 protected:
  void InitializeForm() override;

 private:
  plat::TSaveDialog save_dlg_;
};

using TXHelpDialogBase = XPulse::Dlgs::TXDialog<TXHelpDialogOptions, TXStreamObject, TXHelpFrm>;

class TXCustomHelpDialog : public TXHelpDialogBase {
  PLAT_CLASS(TXCustomHelpDialog, TXHelpDialogBase)

 public:
  TXCustomHelpDialog() = default;
  explicit TXCustomHelpDialog(plat::TComponent* owner) { PreConstruct(owner); }

 protected:
  void CreateDataObjects() override;
  void CreateFormInstance() override;
};

// The component forms place: it also holds the document to show.
class TXHelpDialog : public TXCustomHelpDialog {
  PLAT_CLASS(TXHelpDialog, TXCustomHelpDialog)

 public:
  TXHelpDialog() = default;
  explicit TXHelpDialog(plat::TComponent* owner) { PreConstruct(owner); }
  ~TXHelpDialog() override;

 protected:
  void CreateDataObjects() override;
};

namespace XPulse::VCL::Dlgs::Help {

// Unit start-up and shut-down: the form style hook registered and removed.
void InitializeUnit();
void FinalizeUnit();

}  // namespace XPulse::VCL::Dlgs::Help
