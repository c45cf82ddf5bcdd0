/*
 * Fetches a catalogue over the network and shows its entries in a modal window. Open starts the
 * request and keeps the running job in request_; RequestDone copies the reply into the dialog's
 * own catalogue and posts a command, and DoIntCommand answers that command by running the window.
 * SetupForm hands catalogue and groups to the panels, which belong to the form, so panels_ is set
 * after the form is made and cleared before it is freed. Engine must be set before Open, which
 * otherwise does nothing.
 */
#include "online/net_toc_dialog.h"

#include "core/language_table.h"
#include "core/object_model.h"
#include "online/online_texts.h"
#include "ui/command_rows.h"
#include "ui/glyph_group.h"
#include "ui/message_box_proc.h"

namespace {

// Posted to itself: the catalogue window opens once the job's handler is over.
constexpr int32_t kShowCatalogueCommand = 0x7C01;

}  // namespace

// ---- TXCustomTocDialog

void TXCustomTocDialog::DescribeProperties(plat::TPropTable& t) {
  t.Integer("DlgWidth", &TXCustomDialog::DlgWidth, &TXCustomDialog::SetDlgWidth, 0);
  t.Integer("DlgHeight", &TXCustomDialog::DlgHeight, &TXCustomDialog::SetDlgHeight, 0);
  t.Boolean("optShowGroups", &TXCustomTocDialog::optShowGroups, nullptr, true);
  t.Boolean("optSaveLog", &TXCustomTocDialog::optSaveLog, nullptr, false);
  t.Boolean("optShowEmpty", &TXCustomTocDialog::optShowEmpty, nullptr, false);
  t.Boolean("FreeDlg", &TXCustomWinDialog::FreeFormAfterClose, &TXCustomWinDialog::SetFreeForm);
}

void TXCustomTocDialog::InitDialog() {
  TXCustomDialog::InitDialog();
  CreateCollections();
}

void TXCustomTocDialog::CreateCollections() {
  catalogue_ = plat::MakeOwned<TXTocCollection>();
  groups_ = plat::MakeOwned<TXTocGroupCollection>();
}

void TXCustomTocDialog::DoTocHide(plat::TObject* sender) {
  if (OnTocHide) OnTocHide(sender);
}

void TXCustomTocDialog::DoTocAction(plat::TObject* sender, TXTocItem* entry,
                                    TXTocActionItem* action) {
  if (OnTocAction) OnTocAction(sender, entry, action);
}

void TXCustomTocDialog::SetupForm() {
  // The logs are reset before the check for panels, so this happens without a form too.
  catalogue_->LogActions = optSaveLog;
  catalogue_->ActionsLog().Clear();
  catalogue_->DefaultActionsLog().Clear();
  if (!panels_) return;
  panels_->ShowItems(catalogue_.get(), groups_.get(),
                     TXTocActionEvent::Of<&TXCustomTocDialog::DoTocAction>(this),
                     plat::TNotifyEvent::Of<&TXCustomTocDialog::DoTocHide>(this), optShowGroups);
}

void TXCustomTocDialog::FreeForm() {
  panels_ = nullptr;
  TXCustomDialog::FreeForm();
}

int TXCustomTocDialog::ShowFormModal() {
  if (!optShowEmpty) {
    // A setup still pending is run first, because the group count below has to come from the
    // current catalogue. Without a text or a message procedure the result is mrCancel all the
    // same, with nothing shown.
    RunPendingSetup();
    if (panels_ && panels_->GroupCount() == 0) {
      if (!empty_text_.empty() && MessageBoxProc)
        MessageBoxProc(empty_text_, "", TXMessageIcon{kXIconApplication, {}}, plat::mrOk,
                       TXCmdOK::StaticClass());
      return plat::mrCancel;
    }
  }
  return TXCustomDialog::ShowFormModal();
}

// ---- TXCustomNetTocDialog

void TXCustomNetTocDialog::BeforeDestruction() {
  // The handler is taken off first: the job can outlive this dialog and would otherwise call into
  // a freed object.
  if (request_) request_->OnDone = {};
  XCore::Types::SetComponentReference(*this, request_, static_cast<TXNetWrapper*>(nullptr));
  Engine = nullptr;
  TXCustomTocDialog::BeforeDestruction();
}

void TXCustomNetTocDialog::Notification(plat::TComponent* component, plat::TOperation operation) {
  // The engine frees the job, and a pointer left behind here would make Open refuse from then on.
  if (operation == plat::TOperation::opRemove && component == request_) request_ = nullptr;
  TXCustomTocDialog::Notification(component, operation);
}

void TXCustomNetTocDialog::SetupForm() {
  if (auto* panels = dynamic_cast<TXINetTocPanels*>(panels_)) panels->SetEngine(Engine);
  TXCustomTocDialog::SetupForm();
}

void TXCustomNetTocDialog::Open(TXServers* servers, TXAppClientService* client_service,
                                const std::string& idw) {
  if (IsVisible() || request_ || !Engine) return;
  // For a job that ends inside this call, RequestDone runs before request_ could be set; storing
  // the job afterwards would leave Requesting() true.
  TXNetWrapper* job =
      StartCatalogueRequest(Engine, servers, client_service, ndfShowDialog | ndfCloseWhenDone, idw,
                            "toc", XPulse::Online::ServiceSettings().CataloguePath, "toc",
                            TXNetWrapperEvent::Of<&TXCustomNetTocDialog::RequestDone>(this));
  // A job that ended at once has reported already.
  if (job && !job->Finished) XCore::Types::SetComponentReference(*this, request_, job);
}

void TXCustomNetTocDialog::RequestDone(plat::TObject*, TXNetWrapper* job) {
  // Released before the result is looked at, so a failed or cancelled request also leaves the
  // dialog ready for another Open. The old catalogue stays as it was in that case.
  XCore::Types::SetComponentReference(*this, request_, static_cast<TXNetWrapper*>(nullptr));
  if (!job || job->ResultCode != 0 || !job->Data()) return;
  // A kept form's panels show the entries about to be replaced: they go
  // first, and the form is set up again from the new catalogue.
  if (panels_) panels_->Clear();
  SetupAgain();
  Groups().Clear();
  Catalogue().Assign(&job->Data()->Catalogue());
  // Entries are dropped from the copy before the panels are built, so a group made up of obsolete
  // entries gets no panel. If nothing remains, ShowFormModal shows the message.
  XPulse::Online::RemoveObsoleteTocItems(Catalogue());
  optShowEmpty = false;
  // The modal window must not run inside the job's handler: the engine
  // frees the job once its dialog has closed.
  PostIntCommand(this, 0, XEngine::xhtCustom, "", kShowCatalogueCommand, "");
}

void TXCustomNetTocDialog::DoIntCommand(plat::TObject* Sender, int32_t Monitor,
                                        XEngine::TXHitType Hit, const std::string& HitName,
                                        int32_t Command, const std::string& Args) {
  if (Command == kShowCatalogueCommand) {
    ExecuteModal();
    return;
  }
  TXCustomTocDialog::DoIntCommand(Sender, Monitor, Hit, HitName, Command, Args);
}

// ---- TXNetTocFre

void TXNetTocFre::Construct() {
  plat::TFrame::Construct();
  SetBounds(0, 0, 500, 362);
  TocBox = plat::New<TXINetTocPanelsBox>(static_cast<plat::TComponent*>(this));
  TocBox->SetParent(this);
  // Leaves a margin of 6 on each side: 6 + 488 + 6 = 500 across and 6 + 350 + 6 = 362 down. The
  // four anchors keep it when the frame is resized.
  TocBox->SetBounds(6, 6, 488, 350);
  TocBox->SetAnchors(plat::akLeft | plat::akTop | plat::akRight | plat::akBottom);
  TocBox->SetColor(plat::clWhite);
  TXINetTocPanels* panels = TocBox->Panels();
  panels->SetColumns(0);
  panels->SetFullWidth(true);
  panels->MultiSelect = false;
  panels->Themed = false;
  panels->LinkAlign = TXTocLinkAlign::talText;
  TXGlyphGroup* glyphs = panels->GlyphGroup();
  glyphs->SetSkinDataName("GlyphGroup");
  glyphs->SetWidth(24);
  glyphs->SetHeight(24);
  glyphs->SetToggle(false);
  glyphs->SetExclusive(false);
}

// ---- TXNetTocDialog

void TXNetTocDialog::InitDialog() {
  TXCustomNetTocDialog::InitDialog();
  frame_class_ = &TXNetTocFre::StaticClass();
  row_class_ = &TXCmdClose::StaticClass();
}

void TXNetTocDialog::CreateForm() {
  // The content frame has to exist before its panels can be picked up; FreeForm clears the pointer
  // again.
  TXCustomNetTocDialog::CreateForm();
  if (auto* frame = dynamic_cast<TXNetTocFre*>(ContentFrame())) panels_ = frame->TocBox->Panels();
}

void TXNetTocDialog::Localize() {
  SetCaption(XPulse::Lg::GetText(online::kTxtTocCaption));
  empty_text_ = XPulse::Lg::GetText(online::kTxtTocEmpty);
  TXCustomNetTocDialog::Localize();
}
