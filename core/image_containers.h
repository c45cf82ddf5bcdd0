// Pictures kept as stream objects: the encoded bytes of the picture file,
// the name of the picture class that decodes them ("TJPEGImage", "TPngImage",
// "TIcon", "TBitmap", "TMetafile") and the picture's size in pixels. Named
// image items and their collections, image groups, and the images box that
// skins and forms use to hold named pictures.
#pragma once

#include <string>

#include "core/notification_kinds.h"
#include "core/stream_containers.h"
#include "platform/component.h"
#include "platform/graphics.h"
#include "platform/picture.h"

class TXImageObject : public TXCustomSizeStreamObject {
  PLAT_CLASS(TXImageObject, TXCustomSizeStreamObject)

 public:
  // From an image object or item, a copy; from a picture, its encoded bytes,
  // class (every JPEG class recorded as "TJPEGImage") and size. False (and
  // cleared) for other sources or when saving fails.
  bool LoadFromObject(plat::TObject* source) override;
  // The data must decode as a picture of the class registered under
  // data_class, which also gives the size. False (and cleared) otherwise.
  bool LoadFromStream(const std::string& data_class, plat::TStream& source) override;
  // The file's extension chooses the picture class; the data class is that
  // class's name. False (and cleared) when the file does not decode.
  bool LoadFromFile(const std::string& file_name, bool after_load = false) override;
  // Makes the picture hold a picture of the class registered under the data
  // class, decoded from the data; false without data or class, or when the
  // data does not decode (the picture may then hold an empty picture).
  bool AssignToPicture(plat::TPicture& picture) const;

  bool IsIcon() const;
  // The two kinds that carry transparency.
  bool IsIconOrPng() const;
};

class TXImageItem : public TXCustomStreamItem {
  PLAT_CLASS(TXImageItem, TXCustomStreamItem)

 public:
  void DoCreate() override;
  TXImageObject* Data() const { return static_cast<TXImageObject*>(StreamObject()); }
  void SetData(TXImageObject* value) { Data()->Assign(value); }

  static void DescribeProperties(plat::TPropTable& t);
};

class TXImageCollection : public TXStreamCollection<TXImageItem> {
  PLAT_CLASS(TXImageCollection, TXStreamCollection<TXImageItem>)

 public:
  using TXStreamCollection<TXImageItem>::TXStreamCollection;
};

// An image with its thumbnail.
class TXThnImageItem : public TXImageItem {
  PLAT_CLASS(TXThnImageItem, TXImageItem)

 public:
  void DoCreate() override;
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  void SetStored(bool stored) override;
  TXImageObject* Thn() const { return thn_.get(); }
  void SetThn(TXImageObject* value) { thn_->Assign(value); }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXImageObject> thn_;
};

// A named image with a group of further images.
class TXImageGroupItem : public TXImageItem {
  PLAT_CLASS(TXImageGroupItem, TXImageItem)

 public:
  void DoCreate() override;
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  TXImageCollection* Images() const { return images_.get(); }
  void SetImages(TXImageCollection* value) { images_->Assign(value); }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXImageCollection> images_;
};

class TXImageGroupCollection : public TXStreamCollection<TXImageGroupItem> {
  PLAT_CLASS(TXImageGroupCollection, TXStreamCollection<TXImageGroupItem>)

 public:
  using TXStreamCollection<TXImageGroupItem>::TXStreamCollection;
};

class TXImageGroupObject : public TXNamedPersistent {
  PLAT_CLASS(TXImageGroupObject, TXNamedPersistent)

 public:
  void DoCreate() override;
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  TXImageGroupCollection* Groups() const { return groups_.get(); }
  void SetGroups(TXImageGroupCollection* value) { groups_->Assign(value); }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXImageGroupCollection> groups_;
};

// Named pictures of a skin or form.
class TXImagesBox : public TXComponent {
  PLAT_CLASS(TXImagesBox, TXComponent)

 public:
  TXImagesBox() = default;
  explicit TXImagesBox(plat::TComponent* owner) { PreConstruct(owner); }

  void Construct() override;
  // From another box: copies of its items in place of ours.
  bool AssignFrom(plat::TPersistent* source) override;
  TXImageCollection* Images() const { return images_.get(); }
  void SetImages(TXImageCollection* value) { images_->Assign(value); }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  plat::Owned<TXImageCollection> images_;
};

// Images boxes found by component name (exact comparison).
class TXImagesBoxList : public plat::TComponentList {
  PLAT_CLASS(TXImagesBoxList, plat::TComponentList)

 public:
  using plat::TComponentList::TComponentList;
  TXImagesBox* Items(int index) const {
    return static_cast<TXImagesBox*>(plat::TComponentList::Items(index));
  }
  int IndexOfName(const std::string& name) const;
  TXImagesBox* FindByName(const std::string& name) const;
};

// The notification that an image object changed; its payload is the object
// (not owned), copied on assignment.
class TXImageObjectChangedAspect : public TXDataChangedAspect<TXImageObject*> {
  PLAT_CLASS(TXImageObjectChangedAspect, TXDataChangedAspect<TXImageObject*>)

 public:
  using TXDataChangedAspect<TXImageObject*>::TXDataChangedAspect;
};
