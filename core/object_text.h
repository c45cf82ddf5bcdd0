// Object text: how any persistent object of the system (a settings object, a
// language project, an install-script item, a data index) is written as text
// and read back. The object rides in a carrier component, TXObjectComponent,
// whose published properties are the object's class name and the object
// itself, so that a reader learns which class to create before it reads the
// object's properties. Two text forms exist: object text (the class
// library's component text, beginning "object") and the XML object document
// (beginning "<"); writers choose by a flag, readers by the first byte.
//
// Object text is ASCII: strings are quoted, with every character outside
// printable ASCII written as "#" and its code point. Texts read from streams
// are UTF-8, the system's code page here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/object.h"
#include "platform/persistent.h"
#include "platform/stream.h"

class TXObjectComponent : public plat::TComponent {
  PLAT_CLASS(TXObjectComponent, plat::TComponent)

 public:
  ~TXObjectComponent() override;

  const std::string& ObjClassName() const { return obj_class_name_; }
  // Unless loading, a new name drops the object and looks the class up among
  // the registered classes (none for an empty name).
  void SetObjClassName(const std::string& value);
  plat::TObject* Obj() const { return obj_; }
  // Carries an object that the caller keeps; ObjClassName and the class
  // become its own (empty for none).
  void SetObj(plat::TObject* value);
  const plat::TClass* ObjClass() const { return obj_class_; }
  // Unless loading or unchanged: drops the object, keeps the class and its
  // name.
  void SetObjClass(const plat::TClass* cls);

  // The object is given (SetObj) and is filled, not created.
  bool IntoExisting = false;
  bool Loading() const { return loading_; }

  // An object that the carrier created while loading belongs to the carrier
  // until the caller takes it; after that the caller frees it.
  plat::TObject* TakeObj();

  // Makes the object of ObjClass: true for IntoExisting; false without a
  // class, for a class that is not a persistent or does not descend from the
  // expected base, or when creation fails.
  virtual bool CreateObj();

  // Text flag set: object text; clear: a compact XML object document.
  bool WriteToStream(plat::TStream& stream, bool text_flag);
  // Empties the stream, then WriteToStream; outcome recorded (45).
  bool SaveToStream(plat::TStream& stream, bool text_flag, uint8_t raise_on_error);
  bool SaveObjectToStream(plat::TObject* obj, plat::TStream& stream, bool text_flag,
                          uint8_t raise_on_error);
  // Reads an object of expected_class (unless IntoExisting) whatever class
  // the text names; outcome recorded (44).
  bool LoadFromStream(plat::TStream& stream, const plat::TClass& expected_class,
                      uint8_t raise_on_error);
  // Unless IntoExisting, the class is the one the text names; it must be
  // registered and descend from expected_base. Outcome recorded (44).
  bool LoadFromText(const std::string& text, uint8_t raise_on_error,
                    const plat::TClass* expected_base = nullptr);
  // The whole stream from its start as text, then LoadFromText; the error
  // entry is cleared first and a failure recorded unless one is (44).
  bool LoadFromStreamText(plat::TStream& stream, uint8_t raise_on_error,
                          const plat::TClass* expected_base = nullptr);
  // A new item of the collection filled from the stream; deleted again when
  // reading fails (44).
  bool LoadCollectionItem(plat::TCollection* collection, plat::TStream& stream,
                          uint8_t raise_on_error);

  static void DescribeProperties(plat::TPropTable& t);

 private:
  void DropObj();
  bool LoadWithClass(const plat::TClass* cls, const plat::TClass* expected_base,
                     const std::string& text, uint8_t raise_on_error);

  std::string obj_class_name_;
  plat::TObject* obj_ = nullptr;  // not owned, unless it is created_
  plat::Owned<plat::TObject> created_;
  const plat::TClass* obj_class_ = nullptr;
  const plat::TClass* expected_base_ = nullptr;
  bool loading_ = false;
};

// The classes through which an object is written and read in one form; used
// through an instance, never stored.
class TXCustomObjectFiler : public plat::TObject {
  PLAT_CLASS(TXCustomObjectFiler, plat::TObject)

 public:
  virtual bool LoadObject(plat::TObject* obj, plat::TStream& stream);
  virtual bool SaveObject(plat::TObject* obj, plat::TStream& stream);
};

namespace XCore::Persistence {

// Object text of a component (its published properties; those of held
// persistents flattened with dots; binary defined properties as hex), and
// back. Reading skips properties it does not know or cannot set, and fails
// only on text it cannot parse.
std::string ComponentToObjectText(plat::TComponent& root);
bool ObjectTextToComponent(std::string_view text, plat::TComponent& root);

// An empty stream leaves Root unchanged and succeeds; a first byte "o" is
// object text, anything else an XML object document. Root keeps its name.
bool ReadComponent(plat::TStream& stream, plat::TComponent& root);
bool ReadComponentText(const std::string& text, plat::TComponent& root);

// A new object of the class the stream names (which must descend from
// expected_base, a persistent when none); the caller frees it. None, with 44
// recorded, on failure.
plat::TObject* ReadObjectFromStream(plat::TStream& stream, uint8_t raise_on_error,
                                    const plat::TClass* expected_base = nullptr);
// Object text (text_flag) or compact XML of the object in its carrier (45).
bool WriteObjectToStream(plat::TObject* obj, plat::TStream& stream, bool text_flag,
                         uint8_t raise_on_error);

// Upper-case hex digits, bytes_per_line bytes a line, lines joined by
// `separator`.
std::string HexLines(std::span<const uint8_t> bytes, size_t bytes_per_line,
                     std::string_view separator);
// Pairs of hex digits, whitespace between them skipped; false on anything
// else or an odd digit.
bool HexToBytes(std::string_view text, std::string& bytes);

// The whole stream from its start.
std::string ReadAllBytes(plat::TStream& stream);

}  // namespace XCore::Persistence
