/*
 * Builds three forms around TXListView and registers each builder under a scene name. Two of them
 * share MakeResultsList, which fills one list from kFiles with pictures drawn in code; the third
 * lays out two small-icon lists itself. Each builder makes the form first, then a ListPictures
 * owned by it, then the lists, because the lists are given addresses inside that component. Image
 * indexes depend on the order in which pictures are added, and the details scene uses group ids as
 * image indexes, so the three must be changed together.
 */
#include "ui/testing/list_scenes.h"

#include <string>

#include "platform/ext_controls.h"
#include "platform/forms.h"
#include "platform/image_list.h"
#include "platform/menus.h"
#include "platform/testing/scenes.h"
#include "ui/buttons.h"
#include "ui/list_view.h"

namespace ui::testing {
namespace {

using XPulse::VCL::Lists::CompareCaptions;
using XPulse::VCL::Lists::CompareSubItems;

// The pictures the lists draw from, freed with the form.
class ListPictures : public plat::TComponent {
  PLAT_CLASS(ListPictures, plat::TComponent)

 public:
  void Construct() override {
    plat::TComponent::Construct();
    // The sizes must match the bitmaps added later: 72x72 thumbnails, 22x16 kind icons and 9x5
    // arrows.
    Large.SetSize(72, 72);
    Large.SetBkColor(plat::clWhite);
    Small.SetSize(22, 16);
    Small.SetBkColor(plat::clWhite);
    Arrows.SetSize(9, 5);
    Arrows.SetBkColor(plat::clBtnFace);
  }
  // Lists are given the addresses of these members, so the component must live as long as the
  // lists that show them.
  plat::TImageList Large, Small, Arrows;
};

// Red goes into the low byte: Rgb(40, 120, 220) gives 0xDC7828. Nothing is masked, so each part
// must stay within 0 to 255 or it spills into the next.
plat::TColor Rgb(int r, int g, int b) { return static_cast<plat::TColor>(r | g << 8 | b << 16); }

// The right and bottom edges are left out, so a rectangle from row 7 to row 8 is a line one pixel
// high.
void Fill(plat::TBitmap& bitmap, plat::TColor color, int l, int t, int r, int b) {
  bitmap.Canvas().Brush.Color = color;
  bitmap.Canvas().FillRect(plat::Rect(l, t, r, b));
}

// A landscape-like thumbnail: sky, ground and a sun, each a little different.
void AddThumbnail(plat::TImageList& list, int seed) {
  plat::TBitmap picture;
  picture.SetPixelFormat(plat::TPixelFormat::pf32bit);
  picture.SetSize(72, 72);
  Fill(picture, plat::clWhite, 0, 0, 72, 72);
  // The remainder keeps the horizon between 30 and 49: seed 3 gives 21 % 20 = 1, so 31. The sun
  // ends at row 24 and therefore stays in the sky for each seed used here.
  const int horizon = 30 + seed * 7 % 20;
  Fill(picture, Rgb(90 + seed * 23 % 80, 150 + seed * 11 % 60, 230), 2, 8, 70, horizon);
  Fill(picture, Rgb(60 + seed * 31 % 90, 120 + seed * 17 % 70, 40 + seed * 13 % 50), 2, horizon, 70,
       64);
  // The left edge moves in steps of five between 46 and 21; seed 4 puts the sun at 26 to 36.
  Fill(picture, Rgb(250, 210, 60), 46 - seed * 5 % 30, 14, 56 - seed * 5 % 30, 24);
  Fill(picture, Rgb(128, 128, 128), 0, 7, 72, 8);
  Fill(picture, Rgb(128, 128, 128), 0, 64, 72, 65);
  list.Add(picture);
}

// A file-kind icon: a page with a coloured band.
void AddKindIcon(plat::TImageList& list, plat::TColor band) {
  plat::TBitmap icon;
  icon.SetPixelFormat(plat::TPixelFormat::pf32bit);
  icon.SetSize(22, 16);
  Fill(icon, plat::clWhite, 0, 0, 22, 16);
  // Grey first, then white one pixel further in, which leaves a thin outline; the band then covers
  // rows 9 to 13 inside it.
  Fill(icon, Rgb(120, 120, 120), 5, 0, 17, 16);
  Fill(icon, plat::clWhite, 6, 1, 16, 15);
  Fill(icon, band, 6, 9, 16, 14);
  list.Add(icon);
}

// Up and down arrows for the sorted column's header.
void AddArrows(plat::TImageList& list) {
  // In a list that starts empty, the up arrow gets index 0 and the down arrow index 1.
  for (bool up : {true, false}) {
    plat::TBitmap arrow;
    arrow.SetPixelFormat(plat::TPixelFormat::pf32bit);
    arrow.SetSize(9, 5);
    Fill(arrow, plat::clBtnFace, 0, 0, 9, 5);
    for (int row = 0; row < 5; ++row) {
      // Half the width around middle column 4. For the up arrow, row 0 paints one pixel and row 4
      // all nine; the down arrow runs the same rows in reverse.
      const int half = up ? row : 4 - row;
      Fill(arrow, Rgb(80, 80, 80), 4 - half, row, 5 + half, row + 1);
    }
    list.Add(arrow);
  }
}

struct FoundFile {
  const char* name;
  const char* size;
  const char* bytes;
  // The list's group id and, in the details scene, also the index of the kind icon: 0 image, 1
  // video, 2 audio.
  int group;
};

const FoundFile kFiles[] = {
    {"IMG_0412.JPG", "4000x3000", "3.1 MB", 0},
    {"IMG_0413.JPG", "4000x3000", "2.9 MB", 0},
    {"DSC_1187.NEF", "6016x4016", "24.6 MB", 0},
    {"IMG_0417.JPG", "3000x4000", "3.4 MB", 0},
    {"IMG_0418.JPG", "4000x3000", "2.7 MB", 0},
    {"P1010044.JPG", "4608x3456", "5.0 MB", 0},
    {"IMG_0420_with_a_long_name.JPG", "4000x3000", "3.3 MB", 0},
    {"MVI_0419.MOV", "1920x1080", "182.4 MB", 1},
    {"MVI_0421.MP4", "3840x2160", "611.0 MB", 1},
    {"Track 04.mp3", "", "7.8 MB", 2},
    {"Voice 001.wma", "", "1.2 MB", 2},
};

// Expects all three image lists of pictures to be empty, because the indexes count from the first
// picture added here. The form owns the returned list, and the caller chooses its view style.
TXListView* MakeResultsList(plat::TForm* form, ListPictures* pictures) {
  auto* list = plat::New<TXListView>(form);
  list->SetParent(form);
  list->SetAlign(plat::TAlign::alClient);
  list->SetCheckboxes(true);
  list->SetMultiSelect(true);
  list->SetRowSelect(true);
  list->SetLargeImages(&pictures->Large);
  list->SetSmallImages(&pictures->Small);
  list->SetColumnImages(&pictures->Arrows);
  for (auto [caption, width] :
       {std::pair{"Name", 200}, {"Image size", 100}, {"Size", 80}, {"Type", 60}})
    list->AddColumn(caption, width);
  list->SetGroupView(true);
  list->AddGroup(0, "Image file types");
  list->AddGroup(1, "Video file types");
  list->AddGroup(2, "Audio file types");
  // One procedure per column, in column order: Name is the item's caption, the other three columns
  // are sub-items.
  list->SortItems()->AddSortProc(&CompareCaptions);
  list->SortItems()->AddSortProc(&CompareSubItems);
  list->SortItems()->AddSortProc(&CompareSubItems);
  list->SortItems()->AddSortProc(&CompareSubItems);
  list->SetColumnSort(true);
  AddKindIcon(pictures->Small, Rgb(40, 120, 220));
  AddKindIcon(pictures->Small, Rgb(220, 80, 40));
  AddKindIcon(pictures->Small, Rgb(40, 170, 80));
  AddArrows(pictures->Arrows);
  int seed = 0;
  for (const FoundFile& f : kFiles) {
    auto* item = list->AddItem(f.name);
    // The values follow the columns after Name. The type is what comes after the last dot, so
    // "Track 04.mp3" gives "mp3"; without a dot, npos + 1 wraps to 0 and the whole name is taken.
    item->SubItems() = {f.size, f.bytes,
                        std::string(f.name).substr(std::string(f.name).rfind('.') + 1)};
    item->SetGroupID(f.group);
    // Items 1, 4, 7 and 10 stay unchecked, so each of the three groups shows both states.
    item->SetChecked(seed % 3 != 1);
    if (f.group == 0) {
      AddThumbnail(pictures->Large, seed);
      item->SetImageIndex(pictures->Large.Count() - 1);
    } else {
      AddThumbnail(pictures->Large, 100 + seed);  // a video's or audio's kind picture
      item->SetImageIndex(pictures->Large.Count() - 1);
    }
    ++seed;
  }
  return list;
}

plat::TForm* SceneForm(int width, int height, const std::string& caption) {
  auto* form = plat::New<plat::TForm>(nullptr);
  form->SetClientSize(width, height);
  form->SetCaption(caption);
  return form;
}

// "Check All" and "Uncheck All" above the list, split buttons as the results
// page makes them once its files are grouped by kind.
void AddCheckButtons(plat::TForm* form) {
  auto* bar = plat::New<plat::TPanel>(form);
  bar->SetParent(form);
  bar->SetAlign(plat::TAlign::alTop);
  bar->SetHeight(36);
  bar->SetBevelOuter(plat::TBevelCut::bvNone);
  int left = 8;
  for (const char* caption : {"Check All", "Uncheck All"}) {
    auto* menu = plat::New<plat::TPopupMenu>(form);
    for (const char* kind : {"Image Files", "Video Files", "Audio Files"}) {
      auto* item = plat::New<plat::TMenuItem>(form);
      // Only the first word of the button's caption is kept: "Check All" leads to "Check Image
      // Files", "Uncheck All" to "Uncheck Image Files".
      item->SetCaption(std::string(caption).substr(0, std::string(caption).find(' ')) + " " + kind);
      menu->Items().Add(item);
    }
    auto* button = plat::New<TXButton>(form);
    button->SetParent(bar);
    button->SetBounds(left, 6, 110, 23);
    button->SetCaption(caption);
    button->SetStyle(plat::TButtonStyle::bsSplitButton);
    button->SetDropDownMenu(menu);
    // A button of 110 pixels and a gap of 8, so the second one starts at 126.
    left += 118;
  }
}

const plat::testing::TSceneRegistrar icons("list_icons", [] {
  auto* form = SceneForm(560, 420, "Found files: thumbnails");
  auto* pictures = plat::New<ListPictures>(form);
  AddCheckButtons(form);
  auto* list = MakeResultsList(form, pictures);
  list->SetViewStyle(plat::TViewStyle::vsIcon);
  // Item 1 is one of the unchecked ones, which shows a selection without a check.
  list->Items(1)->SetSelected(true);
  return form;
});

const plat::testing::TSceneRegistrar report("list_report_sorted", [] {
  auto* form = SceneForm(560, 300, "Found files: details");
  auto* pictures = plat::New<ListPictures>(form);
  auto* list = MakeResultsList(form, pictures);
  list->SetViewStyle(plat::TViewStyle::vsReport);
  // The items still carry their thumbnail indexes, 0 to 10, while Small holds just three kind
  // icons; the group id picks the matching one.
  for (int i = 0; i < list->ItemCount(); ++i)
    list->Items(i)->SetImageIndex(list->Items(i)->GroupID());
  list->ClickColumn(0);  // by name, ascending: the header shows the up arrow
  return form;
});

const plat::testing::TSceneRegistrar small_icons("list_small_icons", [] {
  auto* form = SceneForm(420, 300, "Select File Types");
  auto* pictures = plat::New<ListPictures>(form);
  AddKindIcon(pictures->Small, Rgb(40, 120, 220));
  AddKindIcon(pictures->Small, Rgb(220, 80, 40));
  const std::vector<std::vector<std::string>> kinds = {
      {".jpg", ".arw", ".cr2", ".dng", ".nef", ".orf", ".pef", ".raf", ".raw", ".tif", ".bmp",
       ".gif", ".png", ".psd", ".heic"},
      {".avi", ".mov", ".mp4", ".mpg", ".3gp", ".mkv", ".mts", ".wmv"}};
  // How many leading entries of each kind go into the Common group: .jpg to .tif, and .avi to
  // .mpg.
  const int common[] = {10, 4};
  for (int column = 0; column < 2; ++column) {
    auto* list = plat::New<TXListView>(form);
    list->SetParent(form);
    list->SetBounds(12 + column * 200, 12, 190, 274);
    list->SetCheckboxes(true);
    list->SetRowSelect(true);
    list->SetSmallImages(&pictures->Small);
    list->SetViewStyle(plat::TViewStyle::vsSmallIcon);
    list->SetGroupView(true);
    list->AddGroup(0, "Common");
    list->AddGroup(1, "Other");
    for (size_t i = 0; i < kinds[column].size(); ++i) {
      auto* item = list->AddItem(kinds[column][i]);
      item->SetGroupID(static_cast<int>(i) < common[column] ? 0 : 1);
      item->SetImageIndex(column);
      // Among the common types each fourth one is left clear: .dng and .raf in the first list,
      // .mpg in the second.
      item->SetChecked(static_cast<int>(i) < common[column] && i % 4 != 3);
    }
  }
  return form;
});

}  // namespace

// The body can stay empty: a reference to it makes the linker take this object file, and with it
// the registrars above.
void LinkListScenes() {}

}  // namespace ui::testing
