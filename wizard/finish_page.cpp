#include "wizard/finish_page.h"

#include "core/language_table.h"
#include "platform/process.h"
#include "ui/generic_dialogs.h"
#include "wizard/wizard_texts.h"

using XDR::Frames::NewChild;

void TXDRFinishFrm::BuildDesign() {
  TXCustomDRFrame::BuildDesign();
  SetPadding(plat::TPadding{0, 0, 0, 0});
  GroupBox2 = NewChild<TXGroupBox>(this, this, 8, 12, 608, 80);
  // Top-aligned inside margins of 8, 12, 8 (8 below): placed there and
  // anchored to follow the width, as the layout has no margins.
  GroupBox2->SetAnchors(plat::akLeft | plat::akTop | plat::akRight);
  GroupBox2->SetCaption("Files are saved to:");
  FinishImage = NewChild<TXImage>(this, GroupBox2, 16, 30, 32, 32);
  FinishImage->SetPosition(ipStretch);
  FinishImage->SetResample(true);
  FolderLink = NewChild<TXLinkLabel>(this, GroupBox2, 60, 38, 415, 19);
  // A long folder keeps the link's size and loses the middle of its path.
  FolderLink->SetAutoSize(false);
  FolderLink->SetEllipsis(xepPathEllipsis);
  FolderLink->SetLayout(plat::TTextLayout::tlCenter);
  // A folder's "&" is a character, not an accelerator mark.
  FolderLink->SetShowAccelChar(false);
  FolderLink->OnClick = plat::TNotifyEvent::Of<&TXDRFinishFrm::OpenFolderBtnClick>(this);
  OpenFolderBtn = NewChild<TXButton>(this, GroupBox2, 481, 37, 120, 23);
  OpenFolderBtn->SetAnchors(plat::akTop | plat::akRight);
  OpenFolderBtn->SetCaption("Open Folder");
  OpenFolderBtn->OnClick = plat::TNotifyEvent::Of<&TXDRFinishFrm::OpenFolderBtnClick>(this);

  ComposablePanel = NewChild<TXPanel>(this, this, 0, 99, 624, 257);
  ComposablePanel->SetAlign(plat::TAlign::alBottom);
  ComposablePanel->SetBevelOuter(plat::TBevelCut::bvNone);
  ComposablePanel->SetBevelInner(plat::TBevelCut::bvNone);
  XContainedImage1 = NewChild<TXContainedImage>(this, ComposablePanel, 0, 0, 624, 257);
  XContainedImage1->SetAlign(plat::TAlign::alClient);
  XContainedImage1->SetPosition(ipStretch);
  XContainedImage1->SetResample(true);
  XContainedImage1->OnClick = plat::TNotifyEvent::Of<&TXDRFinishFrm::XContainedImage1Click>(this);
  XComposer = plat::New<TXComposer>(this);
}

void TXDRFinishFrm::InitializeFrame() {
  TXCustomDRFrame::InitializeFrame();
  XComposer->BeginCompose(ComposablePanel, plat::TPoint{12, 8}, 0);
  LoadBanner();
}

// A language pack without the picture, or with one that does not decode,
// leaves the panel empty and the cursor plain.
void TXDRFinishFrm::LoadBanner() {
  TXLg* lg = XPulse::Lg::CurrentLg();
  if (!lg) return;
  plat::TMemoryStream& data = lg->GetItemStream("Finish");
  if (data.Size() == 0) return;
  try {
    data.SetPosition(0);
    plat::Owned<TXImageObject> banner(plat::New<TXImageObject>());
    if (!banner->LoadFromStream("TPngImage", data)) return;
    XContainedImage1->SetImage(banner.get());
    XContainedImage1->SetCursor(plat::crHandPoint);
  } catch (...) {
  }
}

void TXDRFinishFrm::AfterConstruction() {
  TXCustomDRFrame::AfterConstruction();
  if (!Engine) return;
  IXDRSkin* skin = Engine->ViewGear() ? Engine->ViewGear()->Skin.Get() : nullptr;
  TXImageCollection* pictures = skin ? skin->GetImages() : nullptr;
  FinishImage->SetImageItem(pictures ? pictures->FindByName("arrow") : nullptr);
}

void TXDRFinishFrm::Localize() {
  TXCustomDRFrame::Localize();
  if (!GroupBox2) return;
  GroupBox2->SetCaption(XPulse::Lg::GetText(wizard::kTextFilesSavedTo));
  OpenFolderBtn->SetCaption(XPulse::Lg::GetText(wizard::kTextOpenFolder));
}

void TXDRFinishFrm::ProcessInitDataNotification(IXNotification* notification) {
  TXCustomDRFrame::ProcessInitDataNotification(notification);
  if (auto* folder = AspectOf<XPulse::Dlgs::TXDialogInitFolderAspect>(notification))
    FolderLink->SetCaption(folder->Folder);
}

// The folder goes as it stands: quoting it, as a command line would need,
// would make the quotes part of the path the handler is asked to open.
void TXDRFinishFrm::OpenFolderBtnClick(plat::TObject*) {
  const std::string folder = FolderLink->Caption();
  if (!folder.empty()) plat::OpenWithDesktop(folder);
}

void TXDRFinishFrm::XContainedImage1Click(plat::TObject*) {
  if (!BannerLink.empty()) plat::OpenWithDesktop(BannerLink);
}
