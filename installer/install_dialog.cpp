/*
 * Runs the setup wizard on a notebook of panels that are made once, with a page sequence chosen
 * anew for each package. BuildPages binds the engine and fills sequence_; position_ is the place
 * in it, and ActivePageChanged brings the shown panel, title, buttons and focus into line with
 * that place. Next checks the page being left and stores its choices in the shared A::RunState(),
 * which the summary page completes before the installation starts. The engine runs inside the Next
 * click, and its progress events keep the window alive. The dialog component at the end passes its
 * engine on to the form.
 */
#include "installer/install_dialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/language_table.h"
#include "core/screen_metrics.h"
#include "core/string_utils.h"
#include "core/system.h"
#include "installer/install_actions.h"
#include "installer/install_helpers.h"
#include "installer/install_windows.h"
#include "installer/installer_texts.h"
#include "platform/file_utils.h"
#include "platform/forms.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/text.h"
#include "ui/command_rows.h"
#include "ui/message_box_proc.h"
#include "ui/shared_fonts.h"
#include "ui/ui_texts.h"
#include "ui/window_utils.h"

namespace {

using XCore::Screen::Scaled;
using XCore::WinUtils::PlaceControl;
namespace A = XInstallV::Actions;

using namespace installer;

std::string T(uint32_t id) { return XPulse::Lg::GetText(id); }
std::string F(uint32_t id, std::initializer_list<plat::TFormatArg> args) {
  return XCore::Strings::SafeFormat(T(id), args);
}

// The warning through the process-wide message box; 0 without one.
int Warn(const std::string& text, uint32_t caption, const plat::TClass& row) {
  // FormCloseQuery lets the wizard go only on mrCancel, so 0 counts there as staying.
  if (!MessageBoxProc) return 0;
  return MessageBoxProc(text, T(caption), TXMessageIcon{kXIconWarning, {}}, 1, row);
}

bool UpdateOrAddOn(const TXInstall& ins) { return ins.optAppUpdate || ins.optAppAddOn; }

// The folder as the run state keeps it: with a trailing separator.
std::string WithSeparator(const std::string& folder) {
  // "/opt/app" becomes "/opt/app/", "/opt/app/" stays as it is, and an empty text becomes "/".
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// Works on a copy because PreparePath changes its argument in place; the package's own text stays
// as it was.
std::string Expanded(std::string text) {
  A::PreparePath(text);
  return text;
}

// The program the desktop registers for the scheme, the address after its
// own arguments. An address that would read as an option is never passed.
bool OpenWithAssociatedProgram(const std::string& scheme, const std::string& address) {
  std::string program, arguments;
  if (address.empty() || address.front() == '-' ||
      !XInstallV::Windows::FindAssociatedProgramAnyRoot(scheme, program, arguments))
    return false;
  // The address is wrapped in quotes with each inner quote mark doubled: a"b becomes "a""b". It
  // then follows the registered arguments after a space, or stands alone when there are none.
  std::string quoted = "\"";
  for (char c : address) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += '"';
  return plat::ShellExecute("open", program, {},
                            arguments.empty() ? quoted : arguments + " " + quoted);
}

// A link of a read-me or licence: the desktop's handler, then the program
// registered for the scheme, a warning when neither starts.
void OpenWebAddress(const std::string& address) {
  TXCVSystem* sys = XPlatform::System::CVSystem();
  if (sys && sys->OpenDocument(address)) return;
  if (OpenWithAssociatedProgram("http", address)) return;
  Warn(F(kTxtSetupWebFailed, {address}), kTxtInstErrorCaption, TXCmdOK::StaticClass());
}

void SendMailTo(const std::string& address) {
  TXCVSystem* sys = XPlatform::System::CVSystem();
  if (sys && sys->OpenMailTo(address)) return;
  // The first seven characters are compared in lower case, so an address starting with "MAILTO:"
  // does not get a second prefix, while a bare address gets one before it goes to the registered
  // program.
  const bool has_scheme = plat::LowerCase(std::string_view(address).substr(0, 7)) == "mailto:";
  if (OpenWithAssociatedProgram("mailto", has_scheme ? address : "mailto:" + address)) return;
  Warn(F(kTxtSetupMailFailed, {address}), kTxtInstErrorCaption, TXCmdOK::StaticClass());
}

TXLabel* PlaceLabel(plat::TWinControl* parent, int left, int top, int width, int height,
                    bool wrap = false) {
  auto* label = PlaceControl<TXLabel>(parent, left, top, width, height, plat::akLeft | plat::akTop);
  label->SetAutoSize(false);
  label->SetWordWrap(wrap);
  // Set once more after AutoSize is off, so the label ends at the size asked for even if sizing
  // itself had changed it.
  label->SetBounds(left, top, width, height);
  return label;
}

// A word-wrapped label as high as its text needs at its width.
void FitHeight(TXLabel* label) {
  // Turning AutoSize on lets the label measure its text, and turning it off again freezes the
  // height found. The width is saved and put back because the measuring may change it too. Call
  // this after the caption is set, and again whenever the caption changes.
  const int width = label->Width();
  label->SetAutoSize(true);
  label->SetAutoSize(false);
  label->SetWidth(width);
}

TXRichEdit* PlaceRichEdit(plat::TWinControl* parent, int left, int top, int width, int height) {
  auto* edit =
      PlaceControl<TXRichEdit>(parent, left, top, width, height, plat::akLeft | plat::akTop);
  edit->SetReadOnly(true);
  return edit;
}

}  // namespace

// ---- Notebook

void TXSetupNotebook::Construct() {
  plat::TPanel::Construct();
  SetBevelOuter(plat::TBevelCut::bvNone);
  SetShowCaption(false);
}

plat::TPanel* TXSetupNotebook::AddPage() {
  auto* page = plat::New<plat::TPanel>(this);
  page->SetParent(this);
  page->SetBevelOuter(plat::TBevelCut::bvNone);
  page->SetShowCaption(false);
  page->SetAlign(plat::TAlign::alClient);
  // The page stays hidden until SetPageIndex picks it. Its position in pages_ is the index that
  // the TSetupPage values are used as.
  page->SetVisible(false);
  pages_.push_back(page);
  return page;
}

// An index out of range leaves the shown page alone; a valid one makes that page visible and hides
// the others.
void TXSetupNotebook::SetPageIndex(int index) {
  if (index < 0 || index >= PageCount()) return;
  page_index_ = index;
  for (int i = 0; i < PageCount(); ++i) pages_[size_t(i)]->SetVisible(i == index);
}

// ---- The form

void TXInstallDlg::Construct() {
  TXWinForm::Construct();
  using namespace plat;
  SetBorderIcons(biSystemMenu | biMinimize);
  SetClientSize(472, 360);
  OnCloseQuery = TCloseQueryEvent::Of<&TXInstallDlg::FormCloseQuery>(this);

  TopPanel = PlaceControl<TPanel>(this, 0, 0, 472, 62, akLeft | akTop | akRight);
  TopPanel->SetBevelOuter(TBevelCut::bvNone);
  TopPanel->SetShowCaption(false);
  TopPanel->SetColor(clWhite);
  TopPanel->SetParentBackground(false);
  TopImage = PlaceControl<TImage>(TopPanel, 0, 0, 472, 62, akLeft | akTop | akRight | akBottom);
  TopImage->SetStretch(true);
  PageLabel = PlaceControl<TXEffectLabel>(TopPanel, 16, 18, 440, 28, akLeft | akTop | akRight);
  PageLabel->SetTransparent(true);
  PageLabel->Font().SetStyle(fsBold);
  PageLabel->Font().SetHeight(-21);
  PageLabel->Font().SetColor(clSilver);
  PageLabel->SetShadowColor(clBlack);
  PageLabel->SetShadowDistance(1);
  Bevel2 = PlaceControl<TBevel>(this, 0, 62, 472, 2, akLeft | akTop | akRight);
  Bevel2->SetShape(TBevelShape::bsBottomLine);

  BottomPanel = PlaceControl<TPanel>(this, 0, 314, 472, 46, akLeft | akBottom | akRight);
  BottomPanel->SetBevelOuter(TBevelCut::bvNone);
  BottomPanel->SetShowCaption(false);
  auto* bottom_line = PlaceControl<TBevel>(BottomPanel, 0, 0, 472, 2, akLeft | akTop | akRight);
  bottom_line->SetShape(TBevelShape::bsTopLine);
  BackBtn = PlaceControl<TButton>(BottomPanel, 216, 12, 80, 23, akRight | akTop);
  BackBtn->OnClick = TNotifyEvent::Of<&TXInstallDlg::BackBtnClick>(this);
  NextBtn = PlaceControl<TButton>(BottomPanel, 296, 12, 80, 23, akRight | akTop);
  NextBtn->SetDefault(true);
  NextBtn->OnClick = TNotifyEvent::Of<&TXInstallDlg::NextBtnClick>(this);
  CancelBtn = PlaceControl<TButton>(BottomPanel, 384, 12, 80, 23, akRight | akTop);
  CancelBtn->SetCancel(true);
  CancelBtn->OnClick = TNotifyEvent::Of<&TXInstallDlg::CancelBtnClick>(this);

  Pages = PlaceControl<TXSetupNotebook>(this, 0, 64, 472, 250, akLeft | akTop | akRight | akBottom);
  // The panels are made up front, whatever the package needs, so that Pages->Page() below can find
  // them. Which of them the user gets to see is decided later by sequence_.
  for (int i = 0; i < kSetupPageCount; ++i) Pages->AddPage();
  const int w = 440;

  TPanel* p = Pages->Page(spWelcome);
  WelcomeTitleLabel = PlaceLabel(p, 16, 10, w, 24);
  WelcomeDefaultLabel = PlaceLabel(p, 16, 40, w, 15, true);
  // Top and height are starting values here; BuildPages sets both once the welcome text has been
  // measured.
  WelcomeScroll = PlaceControl<TScrollBox>(p, 16, 64, w, 150, akLeft | akTop | akRight);
  WelcomeComponents =
      PlaceControl<TXComponentsPanel>(WelcomeScroll, 0, 0, w - 20, 8, akLeft | akTop | akRight);
  CopyLabel = PlaceLabel(p, 16, 226, w, 15);

  p = Pages->Page(spReadme);
  ReadmeRE = PlaceRichEdit(p, 16, 10, w, 230);
  ReadmeRE->OnURLClick = TXRichEditURLClickEvent::Of<&TXInstallDlg::RichEditURLClick>(this);

  p = Pages->Page(spLicense);
  LicenseRE = PlaceRichEdit(p, 16, 10, w, 204);
  LicenseRE->OnURLClick = TXRichEditURLClickEvent::Of<&TXInstallDlg::RichEditURLClick>(this);
  LicenseChk = PlaceControl<TCheckBox>(p, 16, 222, w, 19, akLeft | akTop);
  LicenseChk->OnClick = TNotifyEvent::Of<&TXInstallDlg::LicenseChkClick>(this);

  p = Pages->Page(spComponents);
  ScrollBox1 = PlaceControl<TScrollBox>(p, 16, 10, w, 230, akLeft | akTop | akRight);
  ComponentsList =
      PlaceControl<TXComponentsPanel>(ScrollBox1, 0, 0, w - 20, 8, akLeft | akTop | akRight);

  p = Pages->Page(spFolder);
  FolderAppLabel = PlaceLabel(p, 16, 10, w, 30, true);
  DestFolderEdit = PlaceControl<TEdit>(p, 16, 44, w, 21, akLeft | akTop);
  DestFolderEdit->OnChange = TNotifyEvent::Of<&TXInstallDlg::DestFolderEditChange>(this);
  DestFolderTree = PlaceControl<TShellTreeView>(p, 16, 72, w, 168, akLeft | akTop);
  DestFolderTree->OnPathChanged = TPathChangedEvent::Of<&TXInstallDlg::DestFolderTreeChange>(this);

  p = Pages->Page(spIcons);
  Label1 = PlaceLabel(p, 16, 10, w, 30, true);
  Label2 = PlaceLabel(p, 16, 42, w, 30, true);
  Label3 = PlaceLabel(p, 16, 76, w, 15);
  StartMenuFolderEdit = PlaceControl<TEdit>(p, 16, 93, w, 21, akLeft | akTop);
  Label4 = PlaceLabel(p, 16, 120, w, 15);
  ExistingFoldersList = PlaceControl<TCustomListView>(p, 16, 137, w, 80, akLeft | akTop);
  ExistingFoldersList->SetViewStyle(TViewStyle::vsList);
  ExistingFoldersList->SetReadOnly(true);
  ExistingFoldersList->OnSelectItem =
      TLVSelectItemEvent::Of<&TXInstallDlg::ExistingFoldersListClick>(this);
  CreateShortcutChk = PlaceControl<TCheckBox>(p, 16, 224, w, 19, akLeft | akTop);
  CreateShortcutChk->SetChecked(true);

  p = Pages->Page(spStart);
  Label9 = PlaceLabel(p, 16, 10, w, 30, true);
  Label5 = PlaceLabel(p, 16, 42, w, 30, true);
  Label10 = PlaceLabel(p, 16, 76, w, 15);
  SettingsRE = PlaceRichEdit(p, 16, 93, w, 148);
  SettingsRE->SetColor(clBtnFace);

  p = Pages->Page(spInstalling);
  SectionLabel = PlaceLabel(p, 16, 60, w, 15);
  FileLabel = PlaceLabel(p, 16, 80, w, 15);
  InstallProgressBar = PlaceControl<TProgressBar>(p, 16, 104, w, 18, akLeft | akTop);

  p = Pages->Page(spUpgrade);
  Label7 = PlaceLabel(p, 16, 10, w, 30, true);
  Label12 = PlaceLabel(p, 16, 44, w, 15);
  UpgradeFolderEdit = PlaceControl<TEdit>(p, 16, 61, w, 21, akLeft | akTop);
  UpgradeFolderTree = PlaceControl<TShellTreeView>(p, 16, 88, w, 152, akLeft | akTop);
  UpgradeFolderTree->OnPathChanged =
      TPathChangedEvent::Of<&TXInstallDlg::UpgradeFolderTreeChange>(this);

  p = Pages->Page(spUpgrading);
  UpgradeSectionLabel = PlaceLabel(p, 16, 60, w, 15);
  UpgradeFileLabel = PlaceLabel(p, 16, 80, w, 15);
  UpgradeProgressBar = PlaceControl<TProgressBar>(p, 16, 104, w, 18, akLeft | akTop);

  p = Pages->Page(spFinish);
  FinishLabel = PlaceLabel(p, 16, 16, w, 15, true);
  LaunchChk = PlaceControl<TCheckBox>(p, 16, 120, w, 19, akLeft | akTop);
  LaunchChk->SetChecked(true);

  // Laid out in 96-dpi pixels like the other forms; the rows of the
  // component lists and the welcome page's margins are scaled already.
  const int ppi = plat::Screen().PixelsPerInch();
  // At 144 dpi a label 440 wide becomes 660 wide. This has to follow the last placement above,
  // since a control added later would keep its 96-dpi numbers.
  if (ppi != 96) ScaleBy(ppi, 96);
  Pages->SetPageIndex(spWelcome);
}

void TXInstallDlg::InitializeForm() {
  TXWinForm::InitializeForm();
  SetBorderStyle(plat::TFormBorderStyle::bsSingle);
  SetPosition(plat::TPosition::poScreenCenter);
  TopPanel->SetParentBackground(false);
  WelcomeTitleLabel->Font().Assign(XSkinData::UITitleFont());
  WelcomeTitleLabel->Font().SetStyle(plat::fsBold);
  // With an empty sequence CurrentPage answers spWelcome and LocalizeCaptions does not refresh the
  // page, so the form can be set up before BuildPages has given it a package.
  sequence_.clear();
  position_ = 0;
  LocalizeCaptions();
}

void TXInstallDlg::FinalizeForm() {
  sequence_.clear();
  TXWinForm::FinalizeForm();
}

// Looked up at each call instead of being kept, so it follows the engine's current data. It is
// null while there is no engine, no data or no package, and callers have to test for that.
TXInstall* TXInstallDlg::Package() const {
  TXInstallData* data = engine_ ? engine_->GetData() : nullptr;
  return data ? data->Install() : nullptr;
}

TSetupPage TXInstallDlg::CurrentPage() const {
  return position_ >= 0 && position_ < int(sequence_.size()) ? sequence_[size_t(position_)]
                                                             : spWelcome;
}

// Jumps without the work NextBtnClick does: no folder check, no new component list, no loading of
// the read-me or licence text and no engine run. A page that is not in the sequence gives false
// and leaves position_ alone.
bool TXInstallDlg::GoToPage(TSetupPage page) {
  const auto it = std::find(sequence_.begin(), sequence_.end(), page);
  if (it == sequence_.end()) return false;
  position_ = int(it - sequence_.begin());
  ActivePageChanged();
  return true;
}

std::string TXInstallDlg::PackageCaption() const {
  TXInstall* ins = Package();
  return ins ? T(kTxtInstSetupTitle) + ": " + ins->Title : std::string();
}

// The fixed captions need no package and are set first; the texts naming the package follow only
// when there is one. Next and Cancel get their plain captions here, which is wrong for pages such
// as spUpgrade until ActivePageChanged has run again at the end.
void TXInstallDlg::LocalizeCaptions() {
  BackBtn->SetCaption("< " + T(ui::kTxtBack));
  NextBtn->SetCaption(T(kTxtInstNextBtn) + " >");
  CancelBtn->SetCaption(T(ui::kTxtCancel));
  LicenseChk->SetCaption(T(kTxtInstAcceptLicense));
  Label1->SetCaption(T(kTxtInstIconsIntro));
  Label2->SetCaption(T(kTxtInstIconsHint));
  Label3->SetCaption(T(kTxtInstProgramGroup));
  Label4->SetCaption(T(kTxtInstExistingGroups));
  CreateShortcutChk->SetCaption(T(kTxtInstDesktopShortcut));
  Label9->SetCaption(T(kTxtInstStartIntro));
  Label5->SetCaption(T(kTxtInstStartHint));
  Label10->SetCaption(T(kTxtInstCurrentSettings) + ":");
  Label7->SetCaption(T(kTxtInstUpgradeIntro));
  Label12->SetCaption(T(kTxtInstUpgradeFolder) + ":");
  LaunchChk->SetCaption(T(kTxtInstLaunchProgram));
  TXInstall* ins = Package();
  if (!ins) return;
  const int32_t lg = A::RunState().SetupLgID;
  SetCaption(PackageCaption());
  CopyLabel->SetCaption(ins->FindText(lg, "copyright"));
  WelcomeTitleLabel->SetCaption(ins->Title);
  std::string welcome = F(kTxtInstWelcome, {ins->Title});
  const std::string extra = ins->FindText(lg, "welcome");
  if (!extra.empty()) welcome += "\n\n" + extra;
  WelcomeDefaultLabel->SetCaption(welcome);
  FitHeight(WelcomeDefaultLabel);
  FinishLabel->SetCaption(F(kTxtInstFinished, {ins->Title}));
  FitHeight(FinishLabel);
  // The page's title and buttons in the new language too.
  if (!sequence_.empty()) ActivePageChanged();
}

void TXInstallDlg::AddPage(TSetupPage page) { sequence_.push_back(page); }

void TXInstallDlg::ShowFolderInTree(plat::TShellTreeView* tree, const std::string& folder) {
  // Climbs from parent to parent until the tree accepts a folder, since a proposed folder need not
  // exist yet. If the tree refuses /opt/a/b and /opt/a, it ends at /opt. When nothing is accepted,
  // the loop relies on ParentFolder reaching an empty text.
  std::string f = folder;
  while (!f.empty() && !tree->SetPath(f)) f = XInstallV::Helpers::ParentFolder(f);
}

// Binds the wizard to an engine and starts it over from the first page. With a null engine, or one
// without a package, the sequence stays empty and Next does nothing.
void TXInstallDlg::BuildPages(IXInstallEngine* engine) {
  engine_ = engine;
  sequence_.clear();
  position_ = 0;
  // Needed before the layout below: it gives the welcome label its final height, and WelcomeScroll
  // is placed under that label. As sequence_ is empty at this point, the page itself is refreshed
  // only once, at the end of this method.
  LocalizeCaptions();
  TXInstall* ins = Package();
  if (!ins) return;
  TXUIDesignObject* design = ins->Design();
  TopImage->Picture().SetGraphic(nullptr);
  // A picture that does not decode leaves the panel plain.
  if (TXImageObject* image = design->TopImage();
      image && !image->AssignToPicture(TopImage->Picture()))
    TopImage->Picture().SetGraphic(nullptr);
  TopImage->PictureChanged();
  TopPanel->SetColor(design->TopColor1);
  PageLabel->Font().SetColor(design->FontColor);
  PageLabel->SetShadowColor(design->ShadowColor);

  AddPage(spWelcome);
  WelcomeScroll->SetTop(WelcomeDefaultLabel->Top() + WelcomeDefaultLabel->Height() + Scaled(8));
  WelcomeScroll->SetHeight(std::max(0, CopyLabel->Top() - WelcomeScroll->Top()));
  WelcomeComponents->Clear();
  WelcomeComponents->SetWidth(WelcomeScroll->ClientWidth());
  const int32_t lg = A::RunState().SetupLgID;
  for (int i = 0; i < ins->AppItems()->Count(); ++i) {
    TXUIAppItem* app = ins->AppItems()->GetItem(i);
    const std::string ext = app->TitleExtension()->GetText(uint32_t(lg), true);
    if (app->optRequired) {
      // One space stands before the bracket in both cases: the title App without an extension
      // gives "App ", and with the extension Pro it gives "App Pro ".
      std::string text = app->Title + " " + ext;
      if (!ext.empty()) text += " ";
      WelcomeComponents->AddRequired(text + "(" + T(kTxtInstRequired) + ")", app);
    } else {
      WelcomeComponents->AddCheckBox(app->Title + " " + ext, true, app);
    }
  }
  // Even when hidden the list has to be filled, because BuildComponentsPage and BuildSummary read
  // the chosen programs from it.
  WelcomeScroll->SetVisible(ins->optShowApps);

  if (!ins->GetReadme().empty()) AddPage(spReadme);
  if (!ins->GetLicense().empty()) AddPage(spLicense);
  // Added without a look at the package's components: which of them apply depends on the programs
  // chosen on the welcome page. If the list comes out empty, PageEmpty lets the wizard step over
  // the page.
  AddPage(spComponents);
  ComponentsList->Clear();

  if (!ins->DefaultFolderName.empty()) {
    AddPage(spFolder);
    const std::string proposal =
        UpdateOrAddOn(*ins) ? WithSeparator(plat::HomeFolder()) : Expanded(ins->DefaultFolderName);
    // The tree goes first because its path event writes the edit through DestFolderTreeChange.
    // Setting the text afterwards lets the full proposal win over the parent folder the tree may
    // have settled on.
    ShowFolderInTree(DestFolderTree, proposal);
    DestFolderEdit->SetText(proposal);
  }

  if (!ins->DefaultGroupName.empty()) {
    AddPage(spIcons);
    ExistingFoldersList->ClearItems();
    std::vector<std::string> names;
    // With an error code the directory calls do not throw on a missing or unreadable menu folder:
    // the loop ends and the list shows the names read so far.
    std::error_code ec;
    const std::string menu = A::ShellFolderPath(2);
    if (!menu.empty())
      for (std::filesystem::directory_iterator it(menu, ec), end; !ec && it != end;
           it.increment(ec))
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) ExistingFoldersList->AddItem(n);
    CreateShortcutChk->SetVisible(ins->optShowCreateDesktopShortcut);
    StartMenuFolderEdit->SetText(Expanded(ins->DefaultGroupName));
  }

  AddPage(spStart);
  AddPage(spInstalling);
  // The two upgrade pages are added as a pair directly before spFinish. CancelBtnClick counts on
  // this when it skips the upgrade by moving two places, so a page put between them would break
  // it.
  if (!A::RunState().OldFolder.empty() && ins->Upgrades()->Count() > 0) {
    AddPage(spUpgrade);
    // The tree reports what it selects; the edit keeps the folder itself.
    ShowFolderInTree(UpgradeFolderTree, A::RunState().OldFolder);
    UpgradeFolderEdit->SetText(A::RunState().OldFolder);
    AddPage(spUpgrading);
  }
  AddPage(spFinish);
  // Only the first program can be started at the end. FormCloseQuery looks up the same entry, so
  // the two places must agree on which one it is.
  TXUIAppItem* first = ins->AppItems()->Count() > 0 ? ins->AppItems()->GetItem(0) : nullptr;
  LaunchChk->SetVisible(first && !first->Launch.empty());
  position_ = 0;
  ActivePageChanged();
}

// Runs whenever Next leaves the welcome page and refills the list from the programs checked at
// that moment. After the user goes back and unchecks a program, its components are therefore gone
// from the list.
void TXInstallDlg::BuildComponentsPage() {
  TXInstall* ins = Package();
  if (!ins) return;
  auto& selected = A::RunState().SelectedComponents;
  for (int i = 0; i < WelcomeComponents->Count(); ++i)
    if (auto* app = plat::As<TXUIAppItem>(WelcomeComponents->Objects(i)))
      selected.set(app->AppIdx, WelcomeComponents->GetChecked(i));
  // BuildPages has already emptied the list, so PageEmpty reports the components page as empty and
  // the wizard passes it by.
  if (ins->Components()->Count() == 0) return;
  ComponentsList->Clear();
  ComponentsList->SetWidth(ScrollBox1->ClientWidth());
  const int32_t lg = A::RunState().SetupLgID;
  const int apps = ins->AppItems()->Count();
  for (int i = 0; i < WelcomeComponents->Count(); ++i) {
    auto* app = plat::As<TXUIAppItem>(WelcomeComponents->Objects(i));
    if (!app || !WelcomeComponents->GetChecked(i)) continue;
    if (apps > 1 && app->optShowComponentsTitle) ComponentsList->AddCaption(app->Title, app);
    for (plat::TObject* o : *ins->Components()) {
      auto* c = dynamic_cast<TXUIComponentItem*>(o);
      if (!c || c->AppIdx != app->AppIdx) continue;
      // A component with language 0 fits every setup language; others must match exactly. With lg
      // at 9, ids 0 and 9 pass and 7 is left out. A negative lg lets only id 0 through, and
      // testing it first keeps it from being cast to a large unsigned id.
      if (c->LgID() != 0 && (lg < 0 || c->LgID() != uint32_t(lg))) continue;
      if (c->Required)
        ComponentsList->AddRequired(c->Title, c);
      else
        ComponentsList->AddCheckBox(c->Title, true, c);
    }
  }
}

void TXInstallDlg::ActivePageChanged() {
  TXInstall* ins = Package();
  const TSetupPage page = CurrentPage();
  Pages->SetPageIndex(page);
  // Indexed by TSetupPage, so the entries must stand in the order of the enum; a page added there
  // needs its title at the same place here.
  static constexpr uint32_t kTitles[kSetupPageCount] = {
      kTxtInstSetupTitle, kTxtInstReadmePage, kTxtInstLicensePage, kTxtInstComponentsPage,
      kTxtInstFolderPage, kTxtInstIconsPage,  ui::kTxtInstall,     kTxtInstSetupTitle,
      kTxtInstUpgrade,    kTxtInstUpgrading,  kTxtInstFinishPage};
  PageLabel->SetCaption(T(kTitles[page]));
  // Counts on the enum giving the pages before the run lower values than spInstalling. spUpgrade
  // lies behind that point but still needs Next, which starts the upgrade.
  const bool before_run = page < spInstalling;
  BackBtn->SetVisible(before_run && page != spWelcome);
  NextBtn->SetVisible(before_run || page == spUpgrade);
  // These defaults clear whatever the page just left had set; the switch then changes only what
  // the new page needs.
  NextBtn->SetEnabled(true);
  NextBtn->SetCaption(T(kTxtInstNextBtn) + " >");
  CancelBtn->SetVisible(true);
  CancelBtn->SetEnabled(page != spInstalling && page != spUpgrading);
  switch (page) {
    case spLicense: NextBtn->SetEnabled(LicenseChk->Checked()); break;
    case spFolder:
      if (ins)
        FolderAppLabel->SetCaption(UpdateOrAddOn(*ins) ? F(kTxtInstFolderUpdate, {ins->UpdateTitle})
                                                       : F(kTxtInstFolderApp, {ins->Title}));
      UpdateFolderNext();
      break;
    case spStart:
      NextBtn->SetCaption(T(ui::kTxtInstall));
      BuildSummary();
      break;
    case spUpgrade:
      NextBtn->SetCaption(T(kTxtInstUpgrade));
      CancelBtn->SetCaption(T(kTxtInstSkip));
      break;
    case spUpgrading:
      // Attached while the page is being shown because NextBtnClick starts the upgrade right after
      // this call returns. It also detaches the event when the upgrade is over.
      if (engine_)
        engine_->SetProgressEvent(TXInstallProgressEvent::Of<&TXInstallDlg::UpgradeProgress>(this));
      break;
    case spFinish: CancelBtn->SetCaption(T(kTxtInstFinishBtn)); break;
    default: break;
  }
  if (page != spUpgrade && page != spFinish) CancelBtn->SetCaption(T(ui::kTxtCancel));
  // A new page is used from the keyboard at once: its first control has the
  // focus, else Next, else the button that ends the wizard.
  if (plat::TWinControl* first = Pages->FindNextControl(nullptr, true, true, false))
    first->SetFocus();
  else if (NextBtn->CanFocus())
    NextBtn->SetFocus();
  else if (CancelBtn->CanFocus())
    CancelBtn->SetFocus();
}

void TXInstallDlg::BuildSummary() {
  TXInstall* ins = Package();
  if (!ins) return;
  // Besides the text on the page, this method writes the group name, the selected components and
  // the shortcut choice into the run state. The page therefore has to be entered before the
  // installation starts, and entering it again picks up changed choices.
  A::TXRunState& r = A::RunState();
  r.GroupName = StartMenuFolderEdit->Text();
  // Rebuilt from the base part alone, so that a program or part unchecked
  // after going back is no longer installed.
  r.SelectedComponents.reset();
  // Programs, by AppIdx, and components, by Idx, are entries of this one set. Entry 0 is put in
  // without asking the user.
  r.SelectedComponents.set(0);
  SettingsRE->Clear();
  SettingsRE->DefAttributes().SetName(XSkinData::UIFont().Name());
  std::vector<std::pair<std::string, bool>> lines;
  auto line = [&lines](const std::string& text, bool bullet) { lines.emplace_back(text, bullet); };
  if (!r.InstallFolder.empty()) {
    line(T(kTxtInstInstallFolder) + ":", false);
    line(r.InstallFolder, false);
    line("", false);
  }
  if (!r.GroupName.empty()) {
    line(T(kTxtInstProgramGroup) + ":", false);
    line(r.GroupName, false);
    line("", false);
  }
  line(T(kTxtInstComponents) + ":", false);
  for (int i = 0; i < WelcomeComponents->Count(); ++i) {
    auto* app = plat::As<TXUIAppItem>(WelcomeComponents->Objects(i));
    if (!app) continue;
    if (!WelcomeComponents->GetChecked(i)) {
      // After the full reset this matters for index 0, which was set by hand above: an unchecked
      // program with that index takes it out again.
      r.SelectedComponents.reset(app->AppIdx);
      continue;
    }
    r.SelectedComponents.set(app->AppIdx);
    line(app->Title, true);
    for (int j = 0; j < ComponentsList->Count(); ++j) {
      auto* c = plat::As<TXUIComponentItem>(ComponentsList->Objects(j));
      if (!c || c->AppIdx != app->AppIdx || !ComponentsList->GetChecked(j)) continue;
      r.SelectedComponents.set(c->Idx);
      line(c->Title, true);
    }
  }
  line("", false);
  // The box starts checked even when the package hides it, so its state counts only together with
  // the package's own flag.
  r.DesktopShortcut = ins->optShowCreateDesktopShortcut && CreateShortcutChk->Checked();
  if (r.DesktopShortcut) line(T(kTxtInstDesktopShortcut), false);
  // The text first, then the bullets paragraph by paragraph.
  std::string text;
  // Breaks go between the entries and not after the last, so three entries give two breaks. The
  // loop below uses an entry's index as its line number, so an entry must not contain a break
  // itself.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i].first;
  SettingsRE->SetLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].second) continue;
    SettingsRE->SetSelStart(SettingsRE->LineStart(int(i)));
    SettingsRE->Paragraph().SetNumbering(TXNumberingStyle::nsBullet);
  }
  SettingsRE->SetSelStart(0);
}

// A position outside the sequence, or no package, counts as not empty, so the loops that step over
// empty pages stop there.
bool TXInstallDlg::PageEmpty(int position) const {
  TXInstall* ins = Package();
  if (!ins || position < 0 || position >= int(sequence_.size())) return false;
  switch (sequence_[size_t(position)]) {
    case spReadme: return ins->GetReadme().empty();
    case spLicense: return ins->GetLicense().empty();
    case spComponents: return ComponentsList->Count() == 0;
    default: return false;
  }
}

// Unlike PageEmpty this has a side effect: when the wizard is to stop at the read-me or licence,
// it loads the text into the viewer. Going back uses PageEmpty alone, because those pages were
// loaded on the way forward.
bool TXInstallDlg::SkipPage(int position) {
  if (PageEmpty(position)) return true;
  TXInstall* ins = Package();
  if (!ins || position < 0 || position >= int(sequence_.size())) return false;
  if (sequence_[size_t(position)] == spReadme) ReadmeRE->SetRichText(ins->GetReadme());
  if (sequence_[size_t(position)] == spLicense) LicenseRE->SetRichText(ins->GetLicense());
  return false;
}

// Checks and stores the page being left, then moves to the next page that has something to show.
// If that page stands for a run, the run happens right here, so the click returns only after the
// engine is done. An early return keeps the user on the same page.
void TXInstallDlg::NextBtnClick(plat::TObject*) {
  TXInstall* ins = Package();
  if (!ins) return;
  A::TXRunState& r = A::RunState();
  switch (CurrentPage()) {
    case spWelcome: BuildComponentsPage(); break;
    case spFolder: {
      // Repeats the test by which UpdateFolderNext enables the button, so it can return without a
      // message.
      if (!A::IsInstallFolderText(DestFolderEdit->Text())) return;
      const std::string folder = WithSeparator(DestFolderEdit->Text());
      // A result other than 0 is itself the text id of the warning to show; 0 lets the folder
      // through.
      if (const uint32_t fault = A::InstallFolderFault(folder)) {
        Warn(F(fault, {ins->Title, folder}), kTxtSetupCaption, TXCmdOK::StaticClass());
        return;
      }
      // Stored before the two version checks, which read it from the run state. If one of them
      // refuses, the page stays and the next click overwrites the folder.
      r.InstallFolder = folder;
      if (A::FindOldVersion(*ins, r.InstallFolder)) {
        Warn(F(kTxtInstOldVersion, {ins->Title}), kTxtSetupCaption, TXCmdOK::StaticClass());
        return;
      }
      if (UpdateOrAddOn(*ins) && !A::FindReinstallVersion(*ins, r.InstallFolder)) {
        Warn(F(kTxtInstNoReinstall, {ins->Title, ins->Title}), kTxtSetupCaption,
             TXCmdOK::StaticClass());
        return;
      }
      break;
    }
    case spUpgrade: r.OldFolder = WithSeparator(UpgradeFolderEdit->Text()); break;
    default: break;
  }
  const int last = int(sequence_.size()) - 1;
  if (position_ >= last) return;
  ++position_;
  while (position_ < last && SkipPage(position_)) ++position_;
  ActivePageChanged();
  if (CurrentPage() == spInstalling) {
    if (!engine_) return;
    engine_->SetProgressEvent(TXInstallProgressEvent::Of<&TXInstallDlg::Progress>(this));
    // Called once by hand, so that the page is drawn with a small first step before the engine
    // sends its own reports.
    Progress(this, isTemp, 1, {});
    // A run that throws is a failed one: the page can be neither closed nor
    // left, so the window must not stay behind on it.
    bool ok = false;
    try {
      ok = engine_->RunInstall();
    } catch (...) {
      ok = false;
    }
    // The run is over: nothing reports into the window after it.
    engine_->SetProgressEvent({});
    if (!ok) {
      // A failed installation ends the whole application; the wizard does not go on to the upgrade
      // or finish page.
      plat::Application().Terminate();
      return;
    }
    DropCloseRequest();
    // The next entry is spUpgrade if the package has that pair of pages, else spFinish. PageEmpty
    // reports neither as empty, so SkipPage is not needed here.
    if (position_ < last) ++position_;
    ActivePageChanged();
  } else if (CurrentPage() == spUpgrading) {
    if (engine_) {
      // The installation itself is done: a run that throws ends, and the
      // wizard goes on to its last page rather than stay on this one.
      try {
        engine_->RunUpgrade();
      } catch (...) {
      }
      engine_->SetProgressEvent({});
    }
    DropCloseRequest();
    if (position_ < last) ++position_;
    ActivePageChanged();
  }
}

void TXInstallDlg::DropCloseRequest() {
  // A modal window's close box only leaves a result for its loop to ask
  // about later; asked on the finish page, it would close the wizard (and
  // start the program) for a close that the run's page refused.
  SetModalResult(plat::mrNone);
}

// Nothing is checked or stored on the way back. The controls of the page being left keep their
// contents until Next or the summary reads them.
void TXInstallDlg::BackBtnClick(plat::TObject*) {
  TXInstall* ins = Package();
  const TSetupPage page = CurrentPage();
  if (page == spLicense) NextBtn->SetEnabled(true);
  if (page == spStart) NextBtn->SetCaption(T(kTxtInstNextBtn) + " >");
  if (position_ <= 0 || !ins) return;
  --position_;
  while (position_ > 0 && PageEmpty(position_)) --position_;
  ActivePageChanged();
}

void TXInstallDlg::CancelBtnClick(plat::TObject*) {
  if (CurrentPage() == spUpgrade) {
    // Passes over spUpgrading to spFinish: in a full sequence of 11 pages spUpgrade is at 8, and
    // min(8 + 2, 10) gives 10, the last page. Cancel here means skipping the upgrade, so the
    // wizard stays open.
    position_ = std::min(position_ + 2, int(sequence_.size()) - 1);
    ActivePageChanged();
    return;
  }
  // Close leads to FormCloseQuery, which decides by page whether to ask, to refuse or to finish.
  Close();
}

void TXInstallDlg::FormCloseQuery(plat::TObject*, bool& CanClose) {
  const TSetupPage page = CurrentPage();
  if (page == spInstalling || page == spUpgrading) {
    // The run is under way inside a click: neither the close box nor the
    // window manager may end the window under it.
    CanClose = false;
    return;
  }
  // The button and the close box both end up here, so either one starts the program when its box
  // is visible and checked, and either one ends the dialog with mrOk.
  if (page == spFinish) {
    TXInstall* ins = Package();
    TXUIAppItem* first =
        ins && ins->AppItems()->Count() > 0 ? ins->AppItems()->GetItem(0) : nullptr;
    if (first && !first->Launch.empty() && LaunchChk->Visible() && LaunchChk->Checked())
      if (TXCVSystem* sys = XPlatform::System::CVSystem())
        sys->ShellExecuteVerb(first->LaunchOperation, Expanded(first->Launch), {},
                              first->LaunchParams);
    CanClose = true;
    SetModalResult(plat::mrOk);
    return;
  }
  // In this row mrOk means resume and mrCancel means exit, so only mrCancel closes the wizard.
  CanClose = Warn(T(kTxtInstExitSetup), ui::kTxtExitSetup, TXCmdResumeExitSetup::StaticClass()) ==
             plat::mrCancel;
}

void TXInstallDlg::LicenseChkClick(plat::TObject*) {
  if (CurrentPage() == spLicense) NextBtn->SetEnabled(LicenseChk->Checked());
}

void TXInstallDlg::RichEditURLClick(plat::TObject*, const std::string& URLText,
                                    plat::TMouseButton Button) {
  if (Button != plat::TMouseButton::mbLeft) return;
  if (URLText.find("mailto:") != std::string::npos)
    SendMailTo(URLText);
  else
    OpenWebAddress(URLText);
}

void TXInstallDlg::DestFolderTreeChange(plat::TObject*, const std::string& Path) {
  TXInstall* ins = Package();
  if (!ins || Path.empty()) return;
  // A new installation gets its own folder below the picked one: /opt with the extension App gives
  // /opt/App. An update or add-on goes into a folder that already holds the program, so the picked
  // path is used as it is.
  DestFolderEdit->SetText(UpdateOrAddOn(*ins) ? Path : WithSeparator(Path) + ins->DefaultFolderExt);
}

void TXInstallDlg::ExistingFoldersListClick(plat::TObject*, plat::TListItem* Item, bool Selected) {
  // Only a newly selected entry is copied; the event for a deselected one must not replace the
  // name in the edit.
  if (Item && Selected) StartMenuFolderEdit->SetText(Item->Caption());
}

void TXInstallDlg::UpgradeFolderTreeChange(plat::TObject*, const std::string& Path) {
  UpgradeFolderEdit->SetText(Path);
}

void TXInstallDlg::DestFolderEditChange(plat::TObject*) {
  // BuildPages also sets this text while another page is shown, and there the state of Next
  // belongs to that page.
  if (CurrentPage() == spFolder) UpdateFolderNext();
}

void TXInstallDlg::UpdateFolderNext() {
  NextBtn->SetEnabled(A::IsInstallFolderText(DestFolderEdit->Text()));
}

void TXInstallDlg::Progress(plat::TObject*, TXUISection, int32_t PercentDone,
                            const std::string& Msg) {
  // The sections have no names of their own to show.
  SectionLabel->SetCaption({});
  FileLabel->SetCaption(Msg);
  InstallProgressBar->SetPosition(PercentDone);
  // The run holds the click handler, so the window repaints only when messages are handled here. A
  // close request can arrive in the same way, and FormCloseQuery refuses it while a run page is
  // shown.
  plat::Application().ProcessMessages();
}

void TXInstallDlg::UpgradeProgress(plat::TObject*, TXUISection, int32_t PercentDone,
                                   const std::string& Msg) {
  UpgradeSectionLabel->SetCaption({});
  UpgradeFileLabel->SetCaption(Msg);
  UpgradeProgressBar->SetPosition(PercentDone);
  plat::Application().ProcessMessages();
}

// ---- The dialog component

TXInstallDialog::TXInstallDialog() {
  // The form is not made here, only its class is noted, so the methods below test InstallForm()
  // for null before using it.
  form_class_ = &TXInstallDlg::StaticClass();
  default_caption_ = T(kTxtInstSetupCaption);
}

void TXInstallDialog::SetEngine(IXInstallEngine* engine) {
  // Setting the same engine again is ignored, which keeps the wizard where it is. A different one
  // is stored before SetupAgain, because SetupForm passes engine_ on to the form.
  if (engine_ == engine) return;
  engine_ = engine;
  SetupAgain();
}

void TXInstallDialog::SetupForm() {
  if (TXInstallDlg* form = InstallForm()) form->BuildPages(engine_);
}

void TXInstallDialog::UpdateCaption() {
  // The base class goes first so that the package's caption has the last word. Without a package
  // PackageCaption is empty and the caption set by the base stays.
  TXCustomWinDialog::UpdateCaption();
  // A bound package names itself in the caption.
  if (TXInstallDlg* form = InstallForm(); form && !form->PackageCaption().empty())
    form->SetCaption(form->PackageCaption());
}

void TXInstallDialog::Localize() {
  // Renewed before the base class runs, so that it finds the default caption already in the new
  // language.
  default_caption_ = T(kTxtInstSetupCaption);
  TXCustomWinDialog::Localize();
}
