// Persistent holders of raw data: a named stream object that carries bytes
// with a data-class tag (a picture class name or a file extension), a file
// name, a version, a size and a time stamp, and streams itself as part of its
// owner, plainly ("Data") or zlib-compressed ("CData"); collection items and a
// component that own one; and an item that owns a block list (a found file as
// byte ranges of its source). Pictures, catalogue items, installer files and
// the language pack's documents build on them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/block_list.h"
#include "core/collections.h"
#include "core/locale.h"
#include "core/object_model.h"
#include "platform/stream.h"

// Whether a holder's data is written when its owner is streamed.
class IXDataStorable : public virtual plat::IInterface {
  PLAT_INTERFACE(IXDataStorable, "{6E438483-F9A4-4855-9A40-051D5076A48B}")

 public:
  virtual void SetStored(bool value) = 0;
};

// Named and in one language, as the documents of a language pack are.
class TXStreamObject : public TXLocalizedPersistent, public virtual IXDataStorable {
  PLAT_CLASS(TXStreamObject, TXLocalizedPersistent)

 public:
  TXStreamObject();
  ~TXStreamObject() override;

  void DoCreate() override;
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  bool IsEmpty() const override { return data_->Size() == 0; }
  void DefineProperties(plat::TFiler& filer) override;

  void SetStored(bool value) override { stored_ = value; }
  bool Stored() const { return stored_; }

  // Clears, then copies another stream object; false for other sources.
  virtual bool LoadFromObject(plat::TObject* source);
  // Clears, then takes the whole source (from its start) as the data tagged
  // data_class; false (and cleared) when reading fails.
  virtual bool LoadFromStream(const std::string& data_class, plat::TStream& source);
  // Clears, then takes the file's bytes, tagged with the file's extension in
  // lower case (".jpg"); FileName is not set. False (and cleared) on failure.
  virtual bool LoadFromFile(const std::string& file_name, bool after_load = false);

  const std::string& DataClass() const { return data_class_; }
  void SetDataClass(const std::string& v) { data_class_ = v; }
  bool Compressed() const { return compressed_; }
  void SetCompressed(bool v) { compressed_ = v; }
  plat::TMemoryStream* DataStream() const { return data_.get(); }
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& v) { file_name_ = v; }
  const std::string& Version() const { return version_; }
  void SetVersion(const std::string& v) { version_ = v; }
  // The data size recorded at the last load.
  int64_t Size() const { return size_; }
  void SetSize(int64_t v) { size_ = v; }
  double TimeStamp() const { return time_stamp_; }
  void SetTimeStamp(double v) { time_stamp_ = v; }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // Runs after LoadFromFile when asked; nothing here.
  virtual void AfterLoad() {}

 private:
  void ReadData(plat::TStream& s);
  void WriteData(plat::TStream& s);
  void ReadCompressedData(plat::TStream& s);
  void WriteCompressedData(plat::TStream& s);
  bool HasData() const { return stored_ && data_->Size() > 0; }

  plat::Owned<plat::TMemoryStream> data_;
  std::string data_class_;
  std::string file_name_;
  std::string version_;
  int64_t size_ = 0;
  double time_stamp_ = 0;
  bool compressed_ = false;
  bool stored_ = true;
};

// A stream object that knows the pixel size of what it holds.
class TXCustomSizeStreamObject : public TXStreamObject {
  PLAT_CLASS(TXCustomSizeStreamObject, TXStreamObject)

 public:
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;

  int32_t Width() const { return width_; }
  void SetWidth(int32_t v) { width_ = v; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t v) { height_ = v; }

  static void DescribeProperties(plat::TPropTable& t);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
};

// A named collection item in one language that owns one stream object, made
// by the concrete item class in its creation hook.
class TXCustomStreamItem : public TXLocalizedCollectionItem, public virtual IXDataStorable {
  PLAT_CLASS(TXCustomStreamItem, TXLocalizedCollectionItem)

 public:
  bool AssignFrom(plat::TPersistent* source) override;
  void SetStored(bool stored) override;
  void DoClear() override;
  bool IsEmpty() const override { return !object_ || object_->IsEmpty(); }

  TXStreamObject* StreamObject() const { return object_.get(); }
  std::string Name() const { return GetDisplayName(); }
  void SetName(const std::string& name) override { SetDisplayName(name); }

  static void DescribeProperties(plat::TPropTable& t);

 protected:
  // Takes ownership of the item's stream object.
  void SetStreamObject(plat::Owned<TXStreamObject> object) { object_ = std::move(object); }

 private:
  plat::Owned<TXStreamObject> object_;
};

class TXStreamItem : public TXCustomStreamItem {
  PLAT_CLASS(TXStreamItem, TXCustomStreamItem)

 public:
  void DoCreate() override;
  TXStreamObject* Data() const { return StreamObject(); }
  void SetData(TXStreamObject* value) { Data()->Assign(value); }

  static void DescribeProperties(plat::TPropTable& t);
};

// A component that owns one stream object of class T.
template <class T>
class TXGenericStreamBox : public TXComponent {
 public:
  TXGenericStreamBox() = default;
  explicit TXGenericStreamBox(plat::TComponent* owner) { PreConstruct(owner); }

  void Construct() override {
    TXComponent::Construct();
    data_ = plat::MakeOwned<T>();
  }
  bool AssignFrom(plat::TPersistent* source) override {
    if (auto* box = dynamic_cast<TXGenericStreamBox*>(source)) data_->Assign(box->data_.get());
    return TXComponent::AssignFrom(source);
  }
  T* Data() const { return data_.get(); }

 private:
  plat::Owned<T> data_;
};

class TXStreamBox : public TXGenericStreamBox<TXStreamObject> {
  PLAT_CLASS(TXStreamBox, TXComponent)

 public:
  using TXGenericStreamBox<TXStreamObject>::TXGenericStreamBox;
  void SetData(TXStreamObject* value) { Data()->Assign(value); }
  static void DescribeProperties(plat::TPropTable& t);
};

// An item whose data is a list of byte ranges of a source.
class TXSplitItem : public TXCollectionItem {
  PLAT_CLASS(TXSplitItem, TXCollectionItem)

 public:
  void DoCreate() override;
  void DoClear() override;
  bool AssignFrom(plat::TPersistent* source) override;
  bool IsEmpty() const override { return !blocks_ || blocks_->IsEmpty(); }

  TXBlocks* Blocks() const { return blocks_.get(); }
  int64_t GetSize() const { return blocks_ ? blocks_->Size() : 0; }

 private:
  plat::Owned<TXBlocks> blocks_;
};

// A typed owned collection of stream items with a language of its own:
// look-up by name without regard to case or by language, sorting by name,
// appending copies.
template <class T>
class TXStreamCollection : public TXLocalizedCollection<T> {
 public:
  using TXLocalizedCollection<T>::TXLocalizedCollection;

  static const plat::TClass& StaticClass() {
    static const plat::TClass& cls =
        core::generic_class("TXStreamCollection<" + T::StaticClass().ClassName() + ">",
                            TXLocalizedCollection<T>::StaticClass(),
                            &plat::detail::AllocateInstance<TXStreamCollection>);
    return cls;
  }
  const plat::TClass& ClassType() const override { return StaticClass(); }
};
