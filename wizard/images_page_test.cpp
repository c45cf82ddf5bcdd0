/*
 * Drives the page as the wizard would, with notifications, clicks and selections, and checks the
 * list, the files, the settings and the preview that come out. A test starts with Init, which
 * empties the page and reads the settings, then makes files in a collection and announces them to
 * the page. Announced files only wait, so a test either drains them by hand or lets the message
 * loop do it. The fixture keeps the files in the order they were made, which lets item i be
 * compared with file i while no sort is on. The preview tests add a byte source in which the files
 * really lie.
 */
#include "wizard/images_page.h"

#include <gtest/gtest.h>

#include "core/embedded_english.h"
#include "core/language_pack.h"
#include "core/language_table.h"
#include "core/string_utils.h"
#include "platform/date_time.h"
#include "platform/forms.h"
#include "platform/testing/fake_devices.h"
#include "platform/testing/media_builders.h"
#include "recovery/scan_format.h"
#include "recovery/testing/media_builders.h"
#include "recovery/testing/test_streams.h"
#include "recovery/work_gear.h"
#include "ui/generic_dialogs.h"
#include "wizard/file_kind_images.h"
#include "wizard/testing/page_fixture.h"
#include "wizard/wizard_texts.h"

namespace {

using XPulse::Lg::GetText;

// The index of an extension in the file-kind list, found by hand.
int KindOf(const char* extension) {
  // The comparison is exact, so callers pass the extension in lower case with its dot. An
  // extension that is not in the list gives -1.
  const auto& list = wizard::FileKindExtensions();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == extension) return int(i);
  return -1;
}

// One picture per entry of the extension list, each its own grey.
plat::Owned<TXImageCollection> KindPictures(int width, int height) {
  auto images = plat::MakeOwned<TXImageCollection>();
  // Pictures go in by list order, so picture i belongs to extension i. The page relies on that
  // pairing when it uses one index for both.
  for (size_t i = 0; i < wizard::FileKindExtensions().size(); ++i) {
    auto bitmap =
        plat::test::MakeBitmap(width, height, plat::RGB(uint8_t(i), uint8_t(i), uint8_t(i)));
    images->Add()->Data()->LoadFromObject(bitmap.get());
  }
  return images;
}

// What a test says about one file. The constructor lets a test write just the leading values, as
// in {"a.jpg"}: 1000 bytes, no picture size, no times, selected. A time of 0 means not known.
struct FileSpec {
  FileSpec(std::string name, int64_t size = 1000, TXSize picture = {}, plat::TDateTime created = 0,
           plat::TDateTime modified = 0, bool selected = true)
      : Name(std::move(name)),
        Size(size),
        Picture(picture),
        Created(created),
        Modified(modified),
        Selected(selected) {}
  std::string Name;
  int64_t Size;
  TXSize Picture;
  plat::TDateTime Created;
  plat::TDateTime Modified;
  bool Selected;
};

// The extension keeps its dot and its case: "IMG_0001.JPG" gives ".JPG". A name without a dot
// gives an empty string.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A page on a form with its own settings and kind pictures. The file items belong to collection_,
// while page_ and files_ only point at things owned elsewhere, so neither may be used once its
// owner is gone.
class ResultsPage : public wizard::testing::TPageTest {
 protected:
  void SetUp() override {
    TPageTest::SetUp();
    // The texts are loaded before the page is built, since tests compare captions with English
    // words and with GetText.
    XPulse::Lg::LoadLanguagePack(XPulse::Lg::EmbeddedEnglishPack(), XPulse::Lg::kEmbeddedAppID,
                                 XPulse::Lg::kEmbeddedAppVer);
    settings_.reset(plat::New<TXVLMIni>(nullptr));
    page_ = plat::New<TXDRImagesFrm>(form_.get());
    page_->SetParent(form_.get());
    page_->SetAlign(plat::TAlign::alClient);
    page_->SetSettings(settings_.get());
    page_->SetFileKindImages(small_kinds_.get(), large_kinds_.get());
    // Grouping is switched on here so that the tests can check each item's group.
    page_->SetGroupByType(true);
  }
  void TearDown() override {
    // The form goes first and takes the page with it, because the page holds a plain pointer to
    // the settings freed next.
    form_.reset();
    settings_.reset();  // it reports to the application's engine
    TPageTest::TearDown();
  }

  // The page as entering the scanning page leaves it: emptied, settings read.
  void Init() {
    // The reference keeps the notification alive for the whole call. Init may run more than once
    // in a test; each run empties the page and reads the settings again, so changes to settings_
    // must come before it.
    TXNotificationRef n =
        TXNotification<TXCustomAspect>::Make(plat::New<XPulse::Dlgs::TXDialogInitDataAspect>());
    page_->ProcessInitDataNotification(n.Get());
  }
  // Enters the page with the preview on (1) or off (0). Unlike Init it keeps the list and the
  // files still waiting.
  void ShowResults(bool preview) {
    TXNotificationRef n = TXNotification<TXCustomAspect>::Make(
        plat::New<TXDRDialogInitPageDataPreviewAspect>(uint8_t(preview)));
    page_->ProcessInitDataNotification(n.Get());
  }

  // Makes the file without telling the page, so a test can still give it a thumbnail or blocks
  // before calling Announce.
  TXDRFileItem* NewFile(const FileSpec& spec) {
    // Kept in a collection as the engine keeps them: the found order is theirs.
    TXDRFileItem* file = collection_->Add();
    files_.push_back(file);
    file->Name = spec.Name;
    file->Extension = ExtensionOf(spec.Name);
    // The size is given as one block from offset 0. With a size of 0 no block is made, which
    // leaves the caller free to add one at the file's real place.
    if (spec.Size > 0) file->Blocks()->AddBlock(0, spec.Size);
    file->PictureSize = spec.Picture;
    file->Created = spec.Created;
    file->Modified = spec.Modified;
    file->Selected = spec.Selected;
    return file;
  }
  // Only puts the file in line; its list item appears with AddPendingFiles or when the message
  // loop runs.
  void Announce(TXDRFileItem* file) {
    page_->OnAddFile(
        TXNotification<TXCustomAspect>::Make(plat::New<TXDRAddFileAspect>(file)).Get());
  }
  // Announced and added at once.
  TXDRFileItem* Add(const FileSpec& spec) {
    TXDRFileItem* file = NewFile(spec);
    Announce(file);
    page_->AddPendingFiles();
    return file;
  }

  plat::TListItem* Item(int i) const { return page_->RecoveredList->Items(i); }
  // Captions in the order the list shows them, which is how the sort tests see the result.
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (int i = 0; i < page_->RecoveredList->ItemCount(); ++i) out.push_back(Item(i)->Caption());
    return out;
  }
  // Follows the order the files were made, not the list's order, so a sort does not change it.
  std::vector<bool> Selected() const {
    std::vector<bool> out;
    for (const auto& f : files_) out.push_back(f->Selected);
    return out;
  }

  plat::Owned<TXImageCollection> small_kinds_ = KindPictures(22, 16);
  plat::Owned<TXImageCollection> large_kinds_ = KindPictures(72, 72);
  plat::Owned<TXVLMIni> settings_;
  TXDRImagesFrm* page_ = nullptr;
  // List items point at these files. As a member the collection is destroyed after TearDown has
  // freed the page, so no item outlives its file.
  plat::Owned<TXDRFileCollection> collection_ = plat::MakeOwned<TXDRFileCollection>();
  std::vector<TXDRFileItem*> files_;
};

// ---- items

TEST_F(ResultsPage, EachFileBecomesAnItemWithItsKindIconGroupAndColumns) {
  Init();
  const plat::TDateTime created = plat::EncodeDateTime(2024, 5, 17, 14, 3, 9, 0);
  // Exactly midnight, so the expected text for it is the date alone, "2023-01-02", with no time of
  // day.
  const plat::TDateTime modified = plat::EncodeDateTime(2023, 1, 2, 0, 0, 0, 0);
  struct Case {
    FileSpec spec;
    int kind, group;
    std::string picture, date;
  };
  const Case cases[] = {
      // FAT names are upper case: still the JPEG icon.
      {{"IMG_0001.JPG", 2048, {4000, 3000}, created, modified},
       KindOf(".jpg"),
       0,
       "4000x3000",
       "2024-05-17 14:03:09"},
      {{"clip.AVI", 5000000, {}, 0, modified, false}, KindOf(".avi"), 1, "", "2023-01-02"},
      {{"song.Mp3", 300, {}, 0, 0}, KindOf(".mp3"), 2, "", GetText(wizard::kTextTimeUnknown)},
      {{"odd.xyz", 10, {}, 0, 0}, wizard::kKindUnknown, 0, "", GetText(wizard::kTextTimeUnknown)},
  };
  // No file has a thumbnail, so both its small and its large index must be the kind's icon.
  for (const Case& c : cases) Add(c.spec);
  ASSERT_EQ(page_->RecoveredList->ItemCount(), int(std::size(cases)));
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.spec.Name);
    plat::TListItem* item = Item(i);
    auto* file = static_cast<TXDRFileItem*>(item->Data());
    ASSERT_EQ(file, files_[i]);
    EXPECT_EQ(item->Caption(), c.spec.Name);
    EXPECT_EQ(item->Checked(), c.spec.Selected);
    EXPECT_EQ(file->SmallImageIndex, c.kind);
    EXPECT_EQ(file->LargeImageIndex, c.kind);
    EXPECT_EQ(item->ImageIndex(), c.kind);
    EXPECT_EQ(item->GroupID(), c.group);
    // The caption is column 0 and these texts are columns 1 to 4: picture size, byte size,
    // lower-case extension, date. The sort column numbers used further down count the same way.
    EXPECT_EQ(item->SubItems(), (std::vector<std::string>{
                                    c.picture, XCore::Strings::ByteSizeText(double(c.spec.Size)),
                                    recovery::ascii_lower(ExtensionOf(c.spec.Name)), c.date}));
  }
  // If this text were empty, the two rows without times would pass with a blank date column.
  EXPECT_NE(GetText(wizard::kTextTimeUnknown), "");
  // Pins one index by number, so that the icon checks do not rest on KindOf alone, which would
  // answer -1 if the extension went missing.
  EXPECT_EQ(KindOf(".jpg"), 3);
}

TEST_F(ResultsPage, AThumbnailIsFramedIntoTheLargeListThenLeavesTheFile) {
  Init();
  // Before any file arrives the large list holds just the kind entries, so the first thumbnail
  // must land at this index.
  const int kinds = page_->LargeImages()->Count();
  ASSERT_EQ(kinds, int(wizard::FileKindExtensions().size()));
  TXDRFileItem* file = NewFile({"IMG_0002.JPG"});
  auto thumbnail = plat::test::MakeBitmap(72, 54, plat::clRed);
  file->Thumbnail()->LoadFromObject(thumbnail.get());
  Announce(file);
  page_->AddPendingFiles();

  EXPECT_TRUE(file->Thumbnail()->IsEmpty());
  EXPECT_EQ(file->LargeImageIndex, kinds);
  // The small list has no thumbnails: the file keeps its kind icon there for the details view.
  EXPECT_EQ(file->SmallImageIndex, KindOf(".jpg"));
  EXPECT_EQ(Item(0)->ImageIndex(), kinds);
  plat::Owned<plat::TBitmap> shown = page_->LargeImages()->Bitmap(kinds);
  plat::TCanvas& c = shown->Canvas();
  // The list colour is a system colour, while a pixel reads back as plain RGB, so it is resolved
  // before comparing.
  const plat::TColor list = plat::ColorToRGB(page_->ListColor);
  // A 72 by 54 picture centred in a 72 pixel square would leave 9 rows free above it: the middle
  // is red, and row 2 still shows the list's colour.
  EXPECT_EQ(c.Pixel(36, 36), plat::clRed);
  EXPECT_EQ(c.Pixel(36, 2), list);                                 // above the fitted picture
  EXPECT_EQ(c.Pixel(0, 36), plat::ColorToRGB(plat::clBtnShadow));  // the frame
}

// The kind pictures may be missing or made only in part: a thumbnail still
// never takes the place of a kind's icon.
TEST_F(ResultsPage, ThumbnailsFollowTheKindEntriesWhateverKindPicturesThereAre) {
  const int kinds = int(wizard::FileKindExtensions().size());
  plat::Owned<TXImageCollection> part = KindPictures(72, 72);
  while (part->Count() > 10) part->Delete(part->Count() - 1);
  // The cast gives both entries one type, without which the braced list could not be deduced. The
  // second collection has ten pictures, fewer than there are kinds.
  for (TXImageCollection* large : {static_cast<TXImageCollection*>(nullptr), part.get()}) {
    page_->SetFileKindImages(nullptr, large);
    // Init makes the image lists anew from the pictures just set, which also drops the thumbnail
    // of the pass before.
    Init();
    EXPECT_EQ(page_->LargeImages()->Count(), kinds);
    EXPECT_EQ(page_->SmallImages()->Count(), kinds);
    TXDRFileItem* photo = NewFile({"P.JPG"});
    photo->Thumbnail()->LoadFromObject(plat::test::MakeBitmap(30, 30, plat::clRed).get());
    Announce(photo);
    page_->AddPendingFiles();
    // With ten pictures a plain append would give index 10, which belongs to a kind. The list must
    // be filled up to the full kind count first.
    EXPECT_EQ(photo->LargeImageIndex, kinds);
  }
}

// Whatever the scan kept, a thumbnail that does not draw leaves the kind
// icon, and the bytes go all the same.
TEST_F(ResultsPage, AThumbnailThatDoesNotDrawKeepsTheKindIcon) {
  Init();
  const plat::test::Bytes jpeg = plat::test::MakeJpeg(72, 54, plat::clBlue);
  // Three ways to fail: a JPEG cut to its first third, bytes that make no bitmap, and good JPEG
  // data under a class name that no picture has.
  const std::vector<std::pair<std::string, plat::test::Bytes>> bad = {
      {"TJPEGImage", plat::test::Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 3)},
      {"TBitmap", plat::test::Bytes(200, 0x42)},
      {"TNoSuchPicture", jpeg},
  };
  for (const auto& [data_class, bytes] : bad) {
    SCOPED_TRACE(data_class);
    TXDRFileItem* file = NewFile({"BAD.JPG"});
    file->Thumbnail()->SetDataClass(data_class);
    file->Thumbnail()->DataStream()->Write(bytes.data(), int64_t(bytes.size()));
    // The thumbnail must hold data here, or finding it empty later would not show that the page
    // dropped it.
    ASSERT_FALSE(file->Thumbnail()->IsEmpty());
    const int count = page_->LargeImages()->Count();
    Announce(file);
    EXPECT_NO_THROW(page_->AddPendingFiles());
    EXPECT_EQ(file->LargeImageIndex, KindOf(".jpg"));
    EXPECT_TRUE(file->Thumbnail()->IsEmpty());
    // A failed attempt may leave one unused entry in the large list, but no more than one, and no
    // file points at it.
    EXPECT_LE(page_->LargeImages()->Count(), count + 1);
  }
}

TEST_F(ResultsPage, SwitchingViewsKeepsEachItemsIcon) {
  Init();
  TXDRFileItem* photo = NewFile({"A.JPG"});
  photo->Thumbnail()->LoadFromObject(plat::test::MakeBitmap(40, 40, plat::clLime).get());
  Announce(photo);
  TXDRFileItem* video = NewFile({"B.MOV"});
  Announce(video);
  page_->AddPendingFiles();
  const int thumbnail = photo->LargeImageIndex;
  // Were this a kind index, the checks below could not tell the thumbnail from the icon.
  ASSERT_GE(thumbnail, int(wizard::FileKindExtensions().size()));

  page_->ShowDetailsBtn->SetChecked(true);
  page_->ShowThnClick(page_->ShowDetailsBtn);
  EXPECT_EQ(page_->RecoveredList->ViewStyle(), plat::TViewStyle::vsReport);
  // The details view takes the small index and the icon view the large one. The file keeps both,
  // so switching back finds the thumbnail again although its data has left the file.
  EXPECT_EQ(Item(0)->ImageIndex(), KindOf(".jpg"));
  EXPECT_EQ(Item(1)->ImageIndex(), KindOf(".mov"));
  EXPECT_FALSE(settings_->ShowThumbnails);
  // A file that comes in now shows its kind too.
  Add({"C.JPG"});
  EXPECT_EQ(Item(2)->ImageIndex(), KindOf(".jpg"));

  page_->ShowThnBtn->SetChecked(true);
  page_->ShowThnClick(page_->ShowThnBtn);
  EXPECT_EQ(page_->RecoveredList->ViewStyle(), plat::TViewStyle::vsIcon);
  EXPECT_EQ(Item(0)->ImageIndex(), thumbnail);
  EXPECT_EQ(Item(1)->ImageIndex(), KindOf(".mov"));
  EXPECT_TRUE(settings_->ShowThumbnails);
}

// ---- sorting

TEST_F(ResultsPage, TheSortBoxAndColumnClicksStayInStepAndEntryZeroRestoresTheFoundOrder) {
  Init();
  for (auto [name, size] : {std::pair{"b.jpg", 20}, {"c.jpg", 300}, {"a.jpg", 1}})
    Add({name, size});
  const std::vector<std::string> found = {"b.jpg", "c.jpg", "a.jpg"};

  page_->SortComboBox->SetItemIndex(3);  // Size
  page_->SortComboBoxChange(page_->SortComboBox);
  // Ascending by size puts the largest first: 300, 20, 1. The same order turned round is what
  // descending means below.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
  EXPECT_EQ(settings_->Sort, ssAscending);
  // Entry 0 of the box is the found order, so entry n sorts by column n - 1: entry 3 is column 2.
  EXPECT_EQ(settings_->SortColumn, 2);

  page_->SortComboBox->SetItemIndex(0);
  page_->SortComboBoxChange(page_->SortComboBox);
  EXPECT_EQ(Captions(), found);
  EXPECT_EQ(settings_->Sort, ssNone);

  // A click on a column cycles ascending, descending, none; the box follows.
  struct Step {
    int combo;
    std::vector<std::string> order;
  };
  const Step steps[] = {
      {1, {"a.jpg", "b.jpg", "c.jpg"}}, {1, {"c.jpg", "b.jpg", "a.jpg"}}, {0, found}};
  for (const Step& s : steps) {
    // The sort is off before the first click, so the three clicks give a to c, then c to a, then
    // the found order. The box cannot show the direction and stays on entry 1 for the first two.
    page_->RecoveredList->ClickColumn(0);
    EXPECT_EQ(page_->SortComboBox->ItemIndex(), s.combo);
    EXPECT_EQ(Captions(), s.order);
    EXPECT_EQ(settings_->Sort, page_->RecoveredList->SortState());
    EXPECT_EQ(settings_->SortColumn, page_->RecoveredList->SortColumn());
  }
}

// Files found while sorted go to their place.
TEST_F(ResultsPage, FilesFoundWhileSortedAreSortedIn) {
  Init();
  // The sort is set while the list is empty, so each file added afterwards has to find its own
  // place: "a.jpg" comes last and must end up first.
  page_->SortComboBox->SetItemIndex(1);
  page_->SortComboBoxChange(page_->SortComboBox);
  for (const char* name : {"m.jpg", "z.jpg", "a.jpg"}) Add({name});
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a.jpg", "m.jpg", "z.jpg"}));
}

// The column shows the creation time, else the modification time, and sorts
// by what it shows (newest first at ascending).
TEST_F(ResultsPage, TheDateColumnSortsByTheTimeItShows) {
  Init();
  // Modified in 2001 but shown as 2020. Sorting by creation time alone would put this file first,
  // because the 2022 file has none; by the shown time 2022 comes before 2020, and the unknown one
  // goes last.
  Add({"created-2020.jpg", 1, {}, plat::EncodeDate(2020, 1, 1), plat::EncodeDate(2001, 1, 1)});
  Add({"unknown.jpg", 1, {}, 0, 0});
  Add({"modified-2022.jpg", 1, {}, 0, plat::EncodeDate(2022, 1, 1)});
  page_->SortComboBox->SetItemIndex(5);
  page_->SortComboBoxChange(page_->SortComboBox);
  EXPECT_EQ(Captions(),
            (std::vector<std::string>{"modified-2022.jpg", "created-2020.jpg", "unknown.jpg"}));
}

TEST_F(ResultsPage, TheViewAndSortAreReadFromTheSettingsWhenThePageIsEmptied) {
  // These must be set before Init, the moment at which the page reads them.
  settings_->ShowThumbnails = false;
  settings_->Sort = ssDescending;
  settings_->SortColumn = 2;
  Init();
  EXPECT_TRUE(page_->ShowDetailsBtn->Checked());
  EXPECT_EQ(page_->RecoveredList->ViewStyle(), plat::TViewStyle::vsReport);
  EXPECT_EQ(page_->RecoveredList->SortState(), ssDescending);
  EXPECT_EQ(page_->RecoveredList->SortColumn(), 2);
  EXPECT_EQ(page_->SortComboBox->ItemIndex(), 3);
  for (auto [name, size] : {std::pair{"b.jpg", 20}, {"c.jpg", 300}, {"a.jpg", 1}})
    Add({name, size});
  // Descending by size runs from smallest to largest: 1, 20, 300.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(Item(0)->ImageIndex(), KindOf(".jpg"));

  // Settings from elsewhere that make no sense leave the list unsorted.
  settings_->Sort = 7;
  settings_->SortColumn = 40;
  // The list was sorted descending until now, so this also shows that bad values clear the earlier
  // sort and do not leave it standing.
  Init();
  EXPECT_EQ(page_->RecoveredList->SortState(), ssNone);
  EXPECT_EQ(page_->SortComboBox->ItemIndex(), 0);
}

// ---- checking

TEST_F(ResultsPage, TheKindMenusCheckAndUncheckExactlyTheirGroup) {
  Init();
  // The groups are 0, 1, 2, 1, 0, and all five files start selected. The upper-case ".MOV" counts
  // as video, the unknown ".xyz" goes with the images.
  for (const char* name : {"a.jpg", "b.avi", "c.mp3", "d.MOV", "e.xyz"}) Add({name});
  EXPECT_EQ(page_->CheckAllBtn->Style(), plat::TButtonStyle::bsSplitButton);
  EXPECT_EQ(page_->UncheckAllBtn->DropDownMenu(), page_->UncheckPopupMenu);
  // Both menus have the same layout: images, video, audio, a separator, then the selected items.
  // The indexes used below follow it.
  ASSERT_EQ(page_->UncheckPopupMenu->Items().Count(), 5);

  page_->UncheckPopupMenu->Items().Items(1)->Click();  // video
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false, true, false, true}));
  page_->UncheckPopupMenu->Items().Items(2)->Click();  // audio
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, false, true}));
  page_->CheckPopupMenu->Items().Items(1)->Click();
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true, false, true, true}));
  page_->UncheckPopupMenu->Items().Items(0)->Click();  // images and the unknown
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false, true, false}));
  // The list's check marks and the files' flags are two copies of one state and must agree after
  // every command.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Item(i)->Checked(), files_[i]->Selected);

  page_->UncheckAllBtnClick(page_->UncheckAllBtn);
  EXPECT_EQ(Selected(), std::vector<bool>(5, false));
  page_->CheckAllBtnClick(page_->CheckAllBtn);
  EXPECT_EQ(Selected(), std::vector<bool>(5, true));
}

TEST_F(ResultsPage, TheMenusShowTheActionsOfTheActionList) {
  Init();
  const char* const names[] = {
      "actCheckImageFiles",   "actCheckVideoFiles",   "actCheckAudioFiles", "actUncheckImageFiles",
      "actUncheckVideoFiles", "actUncheckAudioFiles", "actCheckSelected",   "actUncheckSelected"};
  ASSERT_EQ(page_->ActionList1->ActionCount(), 8);
  for (const char* name : names) EXPECT_NE(page_->ActionList1->FindAction(name), nullptr) << name;
  struct Case {
    plat::TPopupMenu* menu;
    int index;
    wizard::TAction* action;
    const char* caption;
  };
  const Case cases[] = {
      {page_->CheckPopupMenu, 0, page_->actCheckImageFiles, "Check Image Files"},
      {page_->CheckPopupMenu, 4, page_->actCheckSelected, "Check Selected"},
      {page_->UncheckPopupMenu, 1, page_->actUncheckVideoFiles, "Uncheck Video Files"},
      {page_->UncheckPopupMenu, 4, page_->actUncheckSelected, "Uncheck Selected"},
  };
  for (const Case& c : cases) {
    auto* item = dynamic_cast<wizard::TActionMenuItem*>(c.menu->Items().Items(c.index));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption(), c.caption);
    EXPECT_EQ(item->Action(), c.action);
    // Exactly one menu item hangs on the action, so a change to the action reaches that item and
    // no other.
    EXPECT_EQ(c.action->Clients(), std::vector<wizard::TActionMenuItem*>{item});
  }
  EXPECT_TRUE(page_->CheckPopupMenu->Items().Items(3)->IsLine());

  // The action is the command: its state shows in the menu, and running it
  // from the list does what the menu item does.
  for (const char* name : {"a.jpg", "b.avi"}) Add({name});
  page_->actUncheckVideoFiles->SetEnabled(false);
  plat::TMenuItem* video = page_->UncheckPopupMenu->Items().Items(1);
  EXPECT_FALSE(video->Enabled());
  // A disabled action refuses to run and reports false, so the files keep their flags.
  EXPECT_FALSE(page_->actUncheckVideoFiles->Execute());
  EXPECT_EQ(Selected(), (std::vector<bool>{true, true}));
  page_->actUncheckVideoFiles->SetEnabled(true);
  page_->actUncheckVideoFiles->SetCaption("Keine Videos");
  EXPECT_EQ(video->Caption(), "Keine Videos");
  // The lookup ignores case: the name is given here in capitals.
  EXPECT_TRUE(page_->ActionList1->FindAction("ACTUNCHECKVIDEOFILES")->Execute());
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false}));
}

TEST_F(ResultsPage, CheckSelectedTouchesOnlyTheSelectedItems) {
  Init();
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Add({name, 1000, {}, 0, 0, false});
  // Selected here means highlighted in the list, which is separate from the check mark that sets
  // the file's Selected flag.
  Item(0)->SetSelected(true);
  Item(2)->SetSelected(true);
  page_->CheckPopupMenu->Items().Items(4)->Click();
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false, true}));
  // With the first item no longer highlighted, unchecking reaches the third alone and the first
  // keeps its check.
  Item(0)->SetSelected(false);
  page_->UncheckPopupMenu->Items().Items(4)->Click();
  EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false}));
}

TEST_F(ResultsPage, RefreshReadsTheSelectionBackFromTheFiles) {
  Init();
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Add({name});
  files_[0]->Selected = false;
  files_[2]->Selected = false;
  // The handler gets no notification, so everything it shows must come from the files themselves.
  page_->OnRefreshSelected(nullptr);
  EXPECT_FALSE(Item(0)->Checked());
  EXPECT_TRUE(Item(1)->Checked());
  EXPECT_FALSE(Item(2)->Checked());
  // Setting the check marks must not write anything back over the flags they were read from.
  EXPECT_EQ(Selected(), (std::vector<bool>{false, true, false}));
}

// ---- batches

// The batches wait their turn as timers do: a timer already due, the
// window's paint and input run between them, and so does entering the
// results page at the scan's end, which leaves the files waiting in line.
TEST_F(ResultsPage, ManyFilesGoInByBatchesInTheirOrderBetweenTheLoopsOtherWork) {
  Init();
  // Two full batches and a rest: 2 * 256 + 5 = 517 files.
  const int count = TXDRImagesFrm::kAddBatch * 2 + 5;
  for (int i = 0; i < count; ++i) Announce(NewFile({"F" + std::to_string(i) + ".JPG"}));
  EXPECT_EQ(page_->RecoveredList->ItemCount(), 0);
  EXPECT_EQ(page_->PendingFiles(), count);
  // -1 stands for a timer that has not run yet, as a count of waiting files cannot be negative.
  int waiting_then = -1;
  plat::SetThreadTimer(
      0, [&](uintptr_t) { waiting_then = page_->PendingFiles(); }, true);
  ASSERT_TRUE(plat::RunMessageLoopUntil([&] { return waiting_then >= 0; }));
  // Files were still waiting when the timer ran, so the batches did not hold the loop until the
  // line was empty.
  EXPECT_GT(waiting_then, 0);
  ShowResults(true);
  EXPECT_EQ(page_->PendingFiles(), waiting_then);
  // The caption counts the files still waiting as well as those already in the list.
  EXPECT_EQ(page_->FoundGroupBox->Caption(),
            GetText(wizard::kTextFoundFiles) + ": " + std::to_string(count));
  ASSERT_TRUE(plat::RunMessageLoopUntil([&] { return page_->PendingFiles() == 0; }));
  ASSERT_EQ(page_->RecoveredList->ItemCount(), count);
  for (int i = 0; i < count; ++i) EXPECT_EQ(Item(i)->Data(), files_[i]) << i;
}

// Emptying the page (a new scan) forgets the files still waiting, whose
// items the new scan frees.
TEST_F(ResultsPage, EmptyingThePageDropsTheFilesStillWaiting) {
  Init();
  Add({"kept.jpg"});
  Announce(NewFile({"waiting.jpg"}));
  Init();
  // A batch message posted before the page was emptied may still arrive now; it must find nothing
  // to add.
  plat::Application().ProcessMessages();
  EXPECT_EQ(page_->RecoveredList->ItemCount(), 0);
  EXPECT_EQ(page_->PendingFiles(), 0);
}

// ---- preview

// The preview takes the width left to the list after 208 pixels, at most 624,
// and stays at the right edge of the files however the page is sized.
TEST_F(ResultsPage, ThePreviewPanelSitsAtTheRightOfTheFilesAtItsWidth) {
  Init();
  for (int width : {900, 1200, 624, 700}) {
    SCOPED_TRACE(width);
    form_->SetClientSize(width, 520);
    // Entering the page after the window was sized, and sizing it after.
    if (width == 900) ShowResults(true);
    const int group = page_->FoundGroupBox->Width();
    // At 832 both rules meet, since 832 - 208 = 624. A group 700 wide gives the preview 492, one
    // 1000 wide gives 624. The width is read from the group itself, which need not be as wide as
    // the form.
    const int want = group < 832 ? group - 208 : 624;
    EXPECT_EQ(page_->ImagePanel->Width(), want);
    EXPECT_EQ(page_->ImagePanel->Left() + page_->ImagePanel->Width(),
              page_->FilesPanel->ClientWidth());
    EXPECT_EQ(page_->PreviewImage->Width(), want);
  }
  ShowResults(false);
  EXPECT_FALSE(page_->ImagePanel->Visible());
}

// Adds a source for the preview to read. Place the files first and call UseSource after them, so
// that the stream is made from bytes that already hold them.
class ResultsPreview : public ResultsPage {
 protected:
  // A found file at `at` of the preview source.
  TXDRFileItem* Place(const FileSpec& spec, int64_t at, const std::vector<uint8_t>& bytes) {
    recovery::testing::Put(source_bytes_, size_t(at), bytes);
    FileSpec sized = spec;
    // Size 0 keeps NewFile from adding its block at offset 0; the one block the file gets is the
    // real place given below.
    sized.Size = 0;
    TXDRFileItem* file = Add(sized);
    file->Blocks()->AddBlock(at, int64_t(bytes.size()));
    return file;
  }
  void UseSource() {
    source_ = std::make_unique<recovery::testing::TFaultyStream>(source_bytes_);
    page_->SetPreviewSource(source_.get());
  }
  std::vector<uint8_t> source_bytes_ = std::vector<uint8_t>(4096, 0);
  std::unique_ptr<recovery::testing::TFaultyStream> source_;
};

TEST_F(ResultsPreview, OneSelectedPhotoIsPreviewedFittedInto600x600) {
  Init();
  const auto jpeg = plat::test::MakeJpeg(4000, 3000, plat::clYellow, 60);
  TXDRFileItem* file = Place({"IMG_0003.JPG", 0, {4000, 3000}}, 8192, jpeg);
  UseSource();
  ShowResults(true);
  EXPECT_TRUE(page_->ImagePanel->Visible());
  EXPECT_EQ(page_->FoundGroupBox->Caption(), GetText(wizard::kTextFoundFiles) + ": 1");

  // Selecting the item is enough to make the preview; no other call is needed.
  Item(0)->SetSelected(true);
  ASSERT_FALSE(page_->PreviewObject()->IsEmpty());
  // 4000 by 3000 is scaled by 600 / 4000 = 0.15 to 600 by 450, keeping its proportions.
  EXPECT_EQ(page_->PreviewObject()->Width(), 600);
  EXPECT_EQ(page_->PreviewObject()->Height(), 450);
  EXPECT_EQ(page_->PreviewImage->ImageObject(), page_->PreviewObject());
  // The label gives the size in the file and the photo's own pixels, not those of the scaled
  // preview.
  EXPECT_EQ(page_->ImageLabel->Caption(),
            XCore::Strings::SafeFormat(
                GetText(wizard::kTextPreviewSizeAndPixels),
                {XCore::Strings::ByteSizeText(double(file->Size())), "4000x3000"}));
}

TEST_F(ResultsPreview, NoPreviewLeavesItAndTheLabelEmpty) {
  Init();
  const auto jpeg = plat::test::MakeJpeg(800, 600, plat::clBlue);
  Place({"clip.avi"}, 0, recovery::testing::AviFile(2000, 2008));
  Place({"a.jpg", 0, {800, 600}}, 8192, jpeg);
  Place({"b.jpg", 0, {800, 600}}, 8192, jpeg);
  // The same photo on a source that cannot be read there.
  const int64_t bad = 8192 + int64_t(jpeg.size()) + 512;
  Place({"unreadable.jpg", 0, {800, 600}}, bad, jpeg);
  // Starts 512 bytes after the unreadable stretch, so its bytes read well and only the decoding
  // fails.
  Place({"truncated.jpg", 0, {800, 600}}, bad + int64_t(jpeg.size()) + 512,
        std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
  UseSource();
  // Covers just the unreadable photo. The good one ends 512 bytes before the stretch begins.
  source_->AddBadRange(bad, bad + int64_t(jpeg.size()));
  ShowResults(true);

  Item(0)->SetSelected(true);  // a video: no picture to show
  EXPECT_TRUE(page_->PreviewObject()->IsEmpty());
  EXPECT_EQ(page_->ImageLabel->Caption(), "");
  // Each case clears its selection first, because a preview needs exactly one selected item.
  Item(0)->SetSelected(false);

  Item(1)->SetSelected(true);
  EXPECT_FALSE(page_->PreviewObject()->IsEmpty());
  // A preview is showing at this point, so the second selection has to take it away, not merely
  // make none.
  Item(2)->SetSelected(true);  // two selected
  EXPECT_TRUE(page_->PreviewObject()->IsEmpty());
  EXPECT_EQ(page_->PreviewImage->ImageObject(), nullptr);
  EXPECT_EQ(page_->ImageLabel->Caption(), "");
  Item(1)->SetSelected(false);
  Item(2)->SetSelected(false);

  EXPECT_NO_THROW(Item(3)->SetSelected(true));
  EXPECT_TRUE(page_->PreviewObject()->IsEmpty());
  EXPECT_EQ(page_->ImageLabel->Caption(), "");
  Item(3)->SetSelected(false);

  EXPECT_NO_THROW(Item(4)->SetSelected(true));  // cut off in its scan data
  EXPECT_TRUE(page_->PreviewObject()->IsEmpty());
  EXPECT_EQ(page_->ImageLabel->Caption(), "");
}

// As the wizard builds it: the settings are the engine's, and the preview
// reads the source the worker has open.
TEST_F(ResultsPage, WithoutSettersThePageUsesTheEnginesSettingsAndOpenSource) {
  plat::test::TTempDir dir;
  const plat::test::Bytes jpeg = plat::test::MakeJpeg(800, 600, plat::clGreen);
  plat::test::Bytes card(4096, 0);
  // The photo follows 4096 zero bytes, which is why the file's block below starts at 4096.
  card.insert(card.end(), jpeg.begin(), jpeg.end());
  plat::test::WriteFile(dir.File("card.img"), card);

  plat::Owned<TXDREngine> engine(plat::New<TXDREngine>());
  engine->Bind(plat::IRef<IXDRIni>(settings_.get()), nullptr);
  auto* gear = dynamic_cast<TXDRWorkerGear*>(engine->WorkerGear());
  ASSERT_NE(gear, nullptr);
  ASSERT_TRUE(gear->Data()->FileIO->Open(dir.File("card.img"), xioRead));
  gear->Data()->Source = gear->Data()->FileIO.get();

  // A second page beside the fixture's own, given an engine but no settings or preview source of
  // its own.
  auto* page = TXCustomFrame::CreateWithEngine<TXDRImagesFrm>(form_.get(), engine.get());
  page->SetParent(form_.get());
  // Set before the page reads its settings: the details view below can then only come from the
  // engine's settings.
  settings_->ShowThumbnails = false;
  page->ProcessInitDataNotification(
      TXNotification<TXCustomAspect>::Make(plat::New<XPulse::Dlgs::TXDialogInitDataAspect>())
          .Get());
  EXPECT_EQ(page->RecoveredList->ViewStyle(), plat::TViewStyle::vsReport);
  page->ShowThnBtn->SetChecked(true);
  page->ShowThnClick(page->ShowThnBtn);
  EXPECT_TRUE(settings_->ShowThumbnails);

  TXDRFileItem* file = NewFile({"IMG_0001.JPG", 0, {800, 600}});
  file->Blocks()->AddBlock(4096, int64_t(jpeg.size()));
  page->OnAddFile(TXNotification<TXCustomAspect>::Make(plat::New<TXDRAddFileAspect>(file)).Get());
  page->ProcessInitDataNotification(
      TXNotification<TXCustomAspect>::Make(plat::New<TXDRDialogInitPageDataPreviewAspect>(1))
          .Get());
  // The Add helper serves the fixture's page, so here the message loop brings the waiting file
  // into the list.
  ASSERT_TRUE(plat::RunMessageLoopUntil([&] { return page->PendingFiles() == 0; }));
  page->RecoveredList->Items(0)->SetSelected(true);
  EXPECT_FALSE(page->PreviewObject()->IsEmpty());
  // The page is freed by hand because the engine it uses is a local and ends before TearDown frees
  // the form.
  page->Free();
  gear->Data()->CloseSource();
}

// While the scan runs the page has no preview; selecting reads nothing.
TEST_F(ResultsPreview, TheScanningPageShowsNoPreview) {
  Init();
  Place({"a.jpg", 0, {800, 600}}, 0, plat::test::MakeJpeg(800, 600, plat::clBlue));
  UseSource();
  // The photo is readable and the only one selected, so the page's mode alone keeps the preview
  // away.
  ShowResults(false);
  EXPECT_FALSE(page_->ImagePanel->Visible());
  Item(0)->SetSelected(true);
  EXPECT_TRUE(page_->PreviewObject()->IsEmpty());
  // No read at all: a preview that was read and then hidden would fail here.
  EXPECT_EQ(source_->ReadCalls(), 0);
}

}  // namespace
