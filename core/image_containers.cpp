/*
 * Loads pictures into image objects as encoded bytes with a class name and pixel size, and decodes
 * them back into pictures. Loading from a stream or file first decodes the data into a temporary
 * picture, which proves it readable and supplies the size, and the original bytes are then kept.
 * The items, groups and boxes below build on this: each creates its parts in its creation hook
 * after the base has run, and on assignment replaces their content with copies before handing the
 * source to the base. Assigning a container to itself skips that replacement, since clearing would
 * destroy the source.
 */
#include "core/image_containers.h"

#include "core/image_converters.h"
#include "platform/jpeg.h"
#include "platform/picture.h"

using XMedia::Graphics::Converters::FindPictureClass;
using XMedia::Graphics::Converters::ForcePictureType;

namespace {

// The name stored data uses for a picture's class.
std::string StoredClassName(const plat::TGraphic& graphic) {
  // Is also accepts descendants, so a derived JPEG class is stored under the common name and the
  // data does not depend on which class produced it.
  if (graphic.Is<plat::TJPEGImage>()) return "TJPEGImage";
  return graphic.ClassName();
}

}  // namespace

// --- TXImageObject

bool TXImageObject::LoadFromObject(plat::TObject* source) {
  // Old content goes first, so an unsupported source leaves an empty object rather than the
  // previous picture.
  Clear();
  try {
    if (auto* image = dynamic_cast<TXImageObject*>(source)) {
      Assign(image);
      return true;
    }
    if (auto* item = dynamic_cast<TXImageItem*>(source)) {
      Assign(item->Data());
      return true;
    }
    if (auto* graphic = dynamic_cast<plat::TGraphic*>(source)) {
      SetDataClass(StoredClassName(*graphic));
      graphic->SaveToStream(*DataStream());
      // Saving leaves the position behind the last byte; later readers expect to begin at the
      // first.
      DataStream()->SetPosition(0);
      SetSize(DataStream()->Size());
      SetWidth(graphic->Width());
      SetHeight(graphic->Height());
      return true;
    }
  } catch (const std::exception&) {
    Clear();
  }
  return false;
}

bool TXImageObject::LoadFromStream(const std::string& data_class, plat::TStream& source) {
  Clear();
  try {
    plat::TPicture picture;
    ForcePictureType(picture, FindPictureClass(data_class));
    // No graphic means no class could be found for the name. The object was already cleared above.
    if (!picture.Graphic()) return false;
    // The whole stream is decoded, wherever the caller left its position.
    source.SetPosition(0);
    picture.Graphic()->LoadFromStream(source);
    if (!TXCustomSizeStreamObject::LoadFromStream(data_class, source)) return false;
    SetWidth(picture.Width());
    SetHeight(picture.Height());
    return true;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}

bool TXImageObject::AssignToPicture(plat::TPicture& picture) const {
  // Checked before the picture is touched, so in this case the caller's picture keeps what it
  // held.
  if (IsEmpty() || DataClass().empty()) return false;
  try {
    ForcePictureType(picture, FindPictureClass(DataClass()));
    if (!picture.Graphic()) return false;
    // The method is const, but it moves the position of the object's own stream, so it must not
    // run while someone else is reading from that stream.
    DataStream()->SetPosition(0);
    picture.Graphic()->LoadFromStream(*DataStream());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TXImageObject::LoadFromFile(const std::string& file_name, bool after_load) {
  Clear();
  try {
    plat::TPicture picture;
    picture.LoadFromFile(file_name);
    // The file is read twice, once to decode it and once to keep its bytes unchanged. The second
    // read is skipped if the first gave no graphic.
    if (!picture.Graphic() || !TXCustomSizeStreamObject::LoadFromFile(file_name, after_load)) {
      Clear();
      return false;
    }
    SetDataClass(StoredClassName(*picture.Graphic()));
    SetWidth(picture.Width());
    SetHeight(picture.Height());
    return true;
  } catch (const std::exception&) {
    Clear();
    return false;
  }
}

bool TXImageObject::IsIcon() const { return DataClass() == "TIcon"; }

bool TXImageObject::IsIconOrPng() const {
  return DataClass() == "TIcon" || DataClass() == "TPngImage";
}

// --- items

void TXImageItem::DescribeProperties(plat::TPropTable& t) {
  t.Object("Data", &TXImageItem::Data, &TXImageItem::SetData);
}

void TXImageItem::DoCreate() {
  TXCustomStreamItem::DoCreate();
  // Data() casts the stream object to TXImageObject without a check, so this line is what makes
  // that cast valid.
  SetStreamObject(plat::MakeOwned<TXImageObject>());
}

void TXThnImageItem::DescribeProperties(plat::TPropTable& t) {
  t.Object("Thn", &TXThnImageItem::Thn, &TXThnImageItem::SetThn);
}

void TXThnImageItem::DoCreate() {
  TXImageItem::DoCreate();
  thn_ = plat::MakeOwned<TXImageObject>();
}

void TXThnImageItem::DoClear() {
  TXImageItem::DoClear();
  // The test lets a clear run while the thumbnail does not exist yet.
  if (thn_) thn_->Clear();
}

bool TXThnImageItem::AssignFrom(plat::TPersistent* source) {
  // Only the thumbnail is copied here; the main image and the rest follow through the base call.
  if (auto* other = dynamic_cast<TXThnImageItem*>(source); other && other != this && thn_)
    thn_->Assign(other->thn_.get());
  return TXImageItem::AssignFrom(source);
}

void TXThnImageItem::SetStored(bool stored) {
  TXImageItem::SetStored(stored);
  // Keeps the thumbnail in the same stored state as the main image.
  if (thn_) thn_->SetStored(stored);
}

void TXImageGroupItem::DescribeProperties(plat::TPropTable& t) {
  t.Collection("Images", &TXImageGroupItem::Images, &TXImageGroupItem::SetImages);
}

void TXImageGroupItem::DoCreate() {
  TXImageItem::DoCreate();
  images_ = plat::MakeOwned<TXImageCollection>(this);
}

void TXImageGroupItem::DoClear() {
  TXImageItem::DoClear();
  if (images_) images_->Clear();
}

bool TXImageGroupItem::AssignFrom(plat::TPersistent* source) {
  if (auto* other = dynamic_cast<TXImageGroupItem*>(source); other && other != this && images_) {
    // Append adds to what is there, so without the clear the old images would stay in front of the
    // copies.
    images_->Clear();
    images_->Append(other->images_.get());
  }
  return TXImageItem::AssignFrom(source);
}

// --- group object

void TXImageGroupObject::DescribeProperties(plat::TPropTable& t) {
  t.Collection("Groups", &TXImageGroupObject::Groups, &TXImageGroupObject::SetGroups);
}

void TXImageGroupObject::DoCreate() {
  TXNamedPersistent::DoCreate();
  groups_ = plat::MakeOwned<TXImageGroupCollection>(this);
}

void TXImageGroupObject::DoClear() {
  TXNamedPersistent::DoClear();
  if (groups_) groups_->Clear();
}

bool TXImageGroupObject::AssignFrom(plat::TPersistent* source) {
  if (auto* other = dynamic_cast<TXImageGroupObject*>(source); other && other != this) {
    // Unlike the clearing method, this uses groups_ without a null test, so DoCreate must have run
    // on both objects.
    groups_->Clear();
    groups_->Append(other->groups_.get());
  }
  return TXNamedPersistent::AssignFrom(source);
}

// --- images box

void TXImagesBox::DescribeProperties(plat::TPropTable& t) {
  t.Collection("Images", &TXImagesBox::Images, &TXImagesBox::SetImages);
}

void TXImagesBox::Construct() {
  TXComponent::Construct();
  images_ = plat::MakeOwned<TXImageCollection>(this);
  // Must match the name under which DescribeProperties registers the collection.
  images_->SetPropName("Images");
}

bool TXImagesBox::AssignFrom(plat::TPersistent* source) {
  if (auto* other = dynamic_cast<TXImagesBox*>(source); other && other != this) {
    images_->Clear();
    images_->Append(other->images_.get());
  }
  return TXComponent::AssignFrom(source);
}

// With equal names the lowest index wins; -1 means not found.
int TXImagesBoxList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Name() == name) return i;
  return -1;
}

TXImagesBox* TXImagesBoxList::FindByName(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : Items(i);
}
