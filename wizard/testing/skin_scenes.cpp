/*
 * Lays out the recovery skin's pictures on plain forms and registers each form as a scene. A
 * builder makes a sheet, creates the skin with the sheet as owner, and places bitmaps and captions
 * at computed positions. The bitmaps come from the picture views, and AddBitmap hands each one
 * over to an image control on the form. Positions and label offsets are worked out from the
 * picture sizes, so a change of size has to be followed through them.
 */
#include "wizard/testing/skin_scenes.h"

#include <string>

#include "core/image_converters.h"
#include "platform/ext_controls.h"
#include "platform/image_list.h"
#include "platform/testing/scenes.h"
#include "recovery/scan_format.h"
#include "wizard/dova_vlm_skin.h"
#include "wizard/embedded_recovery_pictures.h"
#include "wizard/file_kind_images.h"
#include "wizard/testing/skin_picture_views.h"

namespace wizard::testing {
namespace {

using plat::New;

plat::TForm* NewSheet(const std::string& caption, int width, int height) {
  auto* form = New<plat::TForm>(nullptr);
  form->SetCaption(caption);
  form->SetColor(plat::clWindow);
  form->SetParentColor(false);
  form->SetClientSize(width, height);
  return form;
}

void AddLabel(plat::TForm* form, const std::string& caption, int x, int y, int width) {
  auto* label = New<plat::TLabel>(form);
  label->SetParent(form);
  label->SetCaption(caption);
  label->SetBounds(x, y, width, 15);
}

void AddBitmap(plat::TForm* form, plat::Owned<plat::TBitmap> bitmap, int x, int y) {
  auto* image = New<plat::TImage>(form);
  image->SetParent(form);
  // The size is read before the bitmap is given away on the next line.
  image->SetBounds(x, y, bitmap->Width(), bitmap->Height());
  image->Picture().SetGraphic(std::move(bitmap));
}

// The picture on white with its name below; small ones also at 4x beside it.
// Answers the width taken.
int AddPicture(plat::TForm* form, const TXImageItem& item, int x, int y) {
  auto plain = Composed({&item});
  // The size is kept in variables because the bitmap is moved into the form before the label is
  // placed.
  const int w = plain->Width(), h = plain->Height();
  int width = w;
  if (w <= 23) {
    // The enlarged copy has to be made while the plain bitmap is still here. For a 22 x 16 picture
    // it starts 30 to the right of x and the width comes to 22 + 8 + 88 = 118.
    AddBitmap(form, Magnified(*plain, 4), x + w + 8, y);
    width += 8 + 4 * w;
  }
  AddBitmap(form, std::move(plain), x, y);
  // The label goes under the taller of the two: 68 below y for a picture 16 high shown at 4x. The
  // least width of 60 leaves room for a name under a narrow picture.
  AddLabel(form, item.Name(), x, y + (w <= 23 ? 4 * h : h) + 4, std::max(width, 60));
  return std::max(width, 60);
}

// The header 624 wide: the top at the right, copies of the tile leftwards.
plat::Owned<plat::TBitmap> Header(const TXImageItem& tile, const TXImageItem& top) {
  auto tile_bitmap = Decoded(tile), top_bitmap = Decoded(top);
  auto header = plat::MakeOwned<plat::TBitmap>();
  header->SetPixelFormat(plat::TPixelFormat::pf32bit);
  header->SetSize(624, top_bitmap->Height());
  const int top_left = 624 - top_bitmap->Width();
  header->Canvas().Draw(top_left, 0, *top_bitmap);
  // Copies go leftwards until one would lie wholly outside. With a top 473 wide and a tile 404
  // wide, the top starts at 151 and a single tile at -253 covers the rest, its left part clipped.
  // The tile's width must be above zero for x to move.
  for (int x = top_left - tile_bitmap->Width(); x + tile_bitmap->Width() > 0;
       x -= tile_bitmap->Width())
    header->Canvas().Draw(x, 0, *tile_bitmap);
  header->Canvas().Font.SetColor(plat::clWhite);
  header->Canvas().Font.SetStyle(plat::fsBold);
  header->Canvas().Font.SetSize(10);
  // With a clear brush the text leaves the tiles visible between its letters.
  header->Canvas().Brush.Style = plat::TBrushStyle::bsClear;
  header->Canvas().TextOut(12, 12, "Select the drive to recover files from");
  return header;
}

plat::TCustomForm* BuildImages() {
  plat::TForm* form = NewSheet("Recovery skin: ImagesBox", 1100, 640);
  auto* skin = New<TXDovaVLMSkinData>(form);
  const TXImageCollection& images = *skin->ImagesBox()->Images();
  // The lookups on this sheet are dereferenced at once, so each name must be in its box.
  AddPicture(form, *images.FindByName("start"), 12, 12);
  AddPicture(form, *images.FindByName("tile"), 432, 12);
  AddPicture(form, *images.FindByName("top"), 432, 96);
  AddBitmap(form, Header(*images.FindByName("tile"), *images.FindByName("top")), 432, 180);
  AddLabel(form, "header, 624 wide: tiles, then top", 432, 244, 300);
  int x = 12;
  for (const char* name : {"smiley", "arrow", "image", "video", "audio"})
    x += AddPicture(form, *images.FindByName(name), x, 290) + 16;
  x = 12;
  for (const char* name : {"simage", "svideo", "saudio"})
    x += AddPicture(form, *images.FindByName(name), x, 400) + 16;
  const TXImageCollection& large = *skin->LargeExtImagesBox()->Images();
  // x is not reset here, so the sort arrows continue the row of small backgrounds.
  for (const char* name : {"ascend", "descend"})
    x += AddPicture(form, *large.FindByName(name), x, 400) + 16;
  // The share frame's glyphs, plain and hot.
  auto* share = New<TXImagesBox>(form);
  x = 12;
  for (int i = 1; i <= 4; ++i) {
    for (const char* hot : {"", "hot"}) {
      const std::string name = "share" + std::to_string(i) + hot;
      // The names run share1, share1hot, share2 and so on. A picture that gives no item takes no
      // room, as x moves only for one that was added. At 23 wide each takes 123 plus the gap of
      // 12, so eight fit the sheet's 1100.
      if (TXImageItem* item = AddEmbeddedPicture(*share->Images(), name, name, "TPngImage"))
        x += AddPicture(form, *item, x, 500) + 12;
    }
  }
  return form;
}

// Every overlay of a box over its kind's background, twelve to a row.
plat::TCustomForm* BuildExtensions(bool small) {
  const int cell_w = small ? 130 : 92, cell_h = small ? 92 : 96;
  // The sheet has room for ten columns and eight rows, that is 80 entries.
  plat::TForm* form =
      NewSheet(small ? "Recovery skin: SmallExtImagesBox" : "Recovery skin: LargeExtImagesBox",
               12 + 10 * cell_w, 12 + 8 * cell_h);
  auto* skin = New<TXDovaVLMSkinData>(form);
  const TXImageCollection& images = *skin->ImagesBox()->Images();
  const TXImageCollection& box =
      small ? *skin->SmallExtImagesBox()->Images() : *skin->LargeExtImagesBox()->Images();
  for (int i = 0; i < box.Count(); ++i) {
    const TXImageItem& item = *box.Items(i);
    // Entry 23 goes to column 3 of row 2, which for the small box is x 402, y 196.
    const int x = 12 + (i % 10) * cell_w, y = 12 + (i / 10) * cell_h;
    // Group 0 means no background; otherwise the group is an index into the array below and must
    // stay within 1 to 3. The small box puts an "s" before the name, so group 1 gives "simage".
    const int group = ExtensionGroup(item.Name());
    const char* background[] = {nullptr, "image", "video", "audio"};
    const TXImageItem* under =
        group ? images.FindByName(std::string(small ? "s" : "") + background[group]) : nullptr;
    auto shown = under ? Composed({under, &item}) : Composed({&item});
    if (small) {
      // As the list shows it, at 4x, and the overlay alone.
      AddBitmap(form, Magnified(*shown, 4), x, y);
      // The 4x copy of a 22-wide picture takes 88, so 94 leaves a gap of 6. This line moves the
      // bitmap away and must come after the enlarging.
      AddBitmap(form, std::move(shown), x + 94, y);
      AddBitmap(form, Composed({&item}), x + 94, y + 24);
      AddLabel(form, item.Name(), x, y + 68, cell_w - 8);
    } else {
      AddBitmap(form, std::move(shown), x, y);
      AddLabel(form, item.Name(), x, y + 76, cell_w - 8);
    }
  }
  return form;
}

// The results list's two icon lists as the view gear builds them from the
// skin and the results frame converts them: every entry with its extension,
// the large ones at their size, the small ones at 2x.
plat::TCustomForm* BuildFileKindLists() {
  constexpr int kColumns = 10, kCellW = 92, kLargeH = 96, kSmallH = 54;
  // Rounds up, so that a part-filled last row counts: 40 extensions give 4 rows, 41 give 5.
  const int rows =
      (static_cast<int>(wizard::FileKindExtensions().size()) + kColumns - 1) / kColumns;
  plat::TForm* form = NewSheet("File-kind icon lists: large, then small", 12 + kColumns * kCellW,
                               24 + rows * (kLargeH + kSmallH));
  auto* skin = New<TXDovaVLMSkinData>(form);
  TXImageCollection small, large;
  wizard::BuildSmallExtImages(*skin, small, 22, 16);
  wizard::BuildLargeExtImages(*skin, large, 72, 72);
  plat::TImageList small_list, large_list;
  const plat::TColor back = wizard::FileKindBackground();
  TXImageCollectionToImageListConverter(&small, 22, 16, back).Convert(small_list);
  TXImageCollectionToImageListConverter(&large, 72, 72, back).Convert(large_list);
  const auto& names = wizard::FileKindExtensions();
  // The small block starts below all the large rows and a gap: with 5 rows at 12 + 480 + 12 = 504.
  // Its own 5 rows of 54 then end at 774, the sheet's height.
  const int small_top = 12 + rows * kLargeH + 12;
  for (int i = 0; i < large_list.Count(); ++i) {
    // Entry i of the list belongs to name i, so the list must not be longer than the names. An
    // empty name is shown as its index, such as "#0".
    const std::string name = names[static_cast<size_t>(i)].empty() ? "#" + std::to_string(i)
                                                                   : names[static_cast<size_t>(i)];
    const int x = 12 + (i % kColumns) * kCellW, row = i / kColumns;
    AddBitmap(form, ListEntry(large_list, i), x, 12 + row * kLargeH);
    AddLabel(form, name, x, 12 + row * kLargeH + 76, kCellW - 8);
    // The large list drives the loop; a shorter small list just leaves its cells empty.
    if (i < small_list.Count()) {
      AddBitmap(form, Magnified(*ListEntry(small_list, i), 2), x, small_top + row * kSmallH);
      AddLabel(form, name, x, small_top + row * kSmallH + 34, kCellW - 8);
    }
  }
  return form;
}

const plat::testing::TSceneRegistrar file_kinds("wizard_skin_file_kind_lists", BuildFileKindLists);
const plat::testing::TSceneRegistrar images("wizard_skin_images", BuildImages);
// The registrar is given a builder without arguments, so the lambdas fix which of the two boxes is
// shown.
const plat::testing::TSceneRegistrar large("wizard_skin_large_extensions",
                                           [] { return BuildExtensions(false); });
const plat::testing::TSceneRegistrar small("wizard_skin_small_extensions",
                                           [] { return BuildExtensions(true); });

}  // namespace

// The body is empty because the reference alone matters: it makes the linker take this object file
// from a library, and with it the registrars above, which run at start-up and are named nowhere
// else.
void LinkSkinScenes() {}

}  // namespace wizard::testing
