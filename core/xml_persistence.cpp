/*
 * Turns an object's published properties into an XML tree and back, driven by the class's property
 * table. Writing and reading are mirrored recursive pairs: WriteObject and ReadObject handle an
 * object and its entries, WriteProp and ReadProp a single property, and each calls the other for
 * held objects with the depth raised by one. Binary data passes through the object's own
 * DefineProperties, which is given a filer that writes or reads hex text. Around this core lie the
 * text and stream forms, the recognition of settings streams and the object filer classes, which
 * turn exceptions into false.
 */
#include "core/xml_persistence.h"

#include <fmt/format.h>

#include <string_view>

#include "core/capped_stream.h"
#include "core/collections.h"
#include "core/compression.h"
#include "core/error_registry.h"
#include "core/object_model.h"
#include "platform/text.h"

namespace XCore::Persistence {

namespace {

std::string PropValueText(plat::TObject& obj, const plat::TPropInfo& p) {
  if (p.Kind == plat::TTypeKind::tkFloat) return FloatToXMLText(p.GetFloat(obj));
  return plat::GetPropText(obj, p);
}

// Handed to DefineProperties when writing. The object calls back with its stream procedures, and
// the bytes they produce go into a "p" as hex, 32 bytes to a line. Properties defined through text
// procedures are ignored, and one without data leaves no element.
class BinaryWriter : public plat::TFiler {
 public:
  explicit BinaryWriter(plat::TXmlElement& e) : e_(e) {}
  void DefineProperty(const std::string&, TTextReader, TTextWriter, bool) override {}
  void DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc write,
                            bool has_data) override {
    if (!has_data || !write) return;
    plat::TMemoryStream data;
    write(data);
    plat::TXmlElement& p = e_.AddChild("p");
    p.SetAttribute("name", name);
    p.SetText(HexLines(data.Bytes(), 32, "\r\n"));
  }

 private:
  plat::TXmlElement& e_;
};

// The reading counterpart: for each binary property the object defines, it looks for the first
// child with that name, ignoring case. Without such a child, or with text that is not hex, the
// object's read procedure is not called and its data stays as it was.
class BinaryReader : public plat::TFiler {
 public:
  explicit BinaryReader(const plat::TXmlElement& e) : e_(e) {}
  void DefineProperty(const std::string&, TTextReader, TTextWriter, bool) override {}
  void DefineBinaryProperty(const std::string& name, TStreamProc read, TStreamProc, bool) override {
    if (!read) return;
    for (const auto& c : e_.Children()) {
      const std::string* n = c->Attribute("name");
      if (!n || !plat::SameText(*n, name)) continue;
      std::string bytes;
      if (!HexToBytes(c->Text(), bytes)) return;
      plat::TMemoryStream data;
      data.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
      // Writing left the position at the end; without the rewind the read procedure would find no
      // bytes.
      data.SetPosition(0);
      read(data);
      return;
    }
  }

 private:
  const plat::TXmlElement& e_;
};

bool WriteObject(plat::TObject* obj, plat::TXmlElement* element, int depth);

void WriteProp(plat::TObject& obj, const plat::TPropInfo& p, plat::TXmlElement& e, int depth) {
  using plat::TTypeKind;
  if (!p.IsStored(obj)) return;
  switch (p.Kind) {
    case TTypeKind::tkMethod: return;
    case TTypeKind::tkStrings: {
      auto* lines = dynamic_cast<plat::TStrings*>(p.GetObj(obj));
      if (!lines) return;
      std::string text;
      // Each line gets a break, the last one too: "a" and "b" become "a\r\nb\r\n". There is no
      // default check in this case, so a list without lines still yields a "p" with empty text.
      for (int i = 0; i < lines->Count(); ++i) text += lines->Get(i) + "\r\n";
      plat::TXmlElement& v = e.AddChild("p");
      v.SetAttribute("name", p.Name);
      v.SetText(std::move(text));
      return;
    }
    case TTypeKind::tkClass:
    case TTypeKind::tkCollection:
    case TTypeKind::tkObjectList: {
      plat::TObject* sub = p.GetObj(obj);
      // Held streams are left out. The root has depth 0, so an object at depth 32 still writes its
      // plain values but none of the objects it holds, which ends a cycle of held objects.
      if (!sub || dynamic_cast<plat::TStream*>(sub) || depth >= kMaxNesting) return;
      plat::TXmlElement& o = e.AddChild("o");
      o.SetAttribute("name", p.Name);
      WriteObject(sub, &o, depth + 1);
      return;
    }
    default: {
      // A default value is omitted, so reading the document leaves whatever value the target has
      // at that moment.
      if (p.IsDefault(obj)) return;
      plat::TXmlElement& v = e.AddChild("p");
      v.SetAttribute("name", p.Name);
      v.SetText(PropValueText(obj, p));
    }
  }
}

bool WriteObject(plat::TObject* obj, plat::TXmlElement* element, int depth) {
  if (!obj || !element) return true;
  try {
    for (const plat::TPropInfo& p : obj->ClassType().Properties().All()) {
      try {
        WriteProp(*obj, p, *element, depth);
      } catch (const std::exception&) {
        // A property that cannot be read is left out.
      }
    }
    // The first matching branch wins: DefineProperties is asked only of persistent objects that
    // are neither a collection nor an object list.
    if (auto* coll = dynamic_cast<plat::TCollection*>(obj)) {
      for (int i = 0; i < coll->Count(); ++i) {
        plat::TXmlElement& item = element->AddChild("i");
        item.SetAttribute("name", coll->Items(i)->GetDisplayName());
        WriteObject(coll->Items(i), &item, depth + 1);
      }
    } else if (auto* list = dynamic_cast<TXCustomObjectList*>(obj)) {
      for (plat::TObject* entry : *list) {
        // Empty slots are not recorded, so a list holding them comes back shorter.
        if (!entry) continue;
        plat::TXmlElement& item = element->AddChild("i");
        item.SetAttribute("type", entry->ClassName());
        WriteObject(entry, &item, depth + 1);
      }
    } else if (auto* per = dynamic_cast<plat::TPersistent*>(obj)) {
      BinaryWriter filer(*element);
      per->DefineProperties(filer);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadObject(plat::TObject* obj, const plat::TXmlElement* element, int depth);

void ReadProp(plat::TObject& obj, const plat::TXmlElement& child, int depth) {
  using plat::TTypeKind;
  const std::string* name = child.Attribute("name");
  if (!name) return;
  // Names of binary data usually end here because they are not published properties; BinaryReader
  // picks them up after the properties have been read.
  const plat::TPropInfo* p = plat::FindProp(obj, *name);
  if (!p || p->Kind == TTypeKind::tkMethod) return;
  if (child.Name() == "o") {
    if (!p->GetObj || depth >= kMaxNesting) return;
    // The object that the property already holds is filled in place. When it holds none, the whole
    // nested element is skipped.
    if (plat::TObject* sub = p->GetObj(obj)) ReadObject(sub, &child, depth + 1);
    return;
  }
  // Collection items also have a name attribute, so this keeps an "i" whose display name happens
  // to equal a property name from setting that property.
  if (child.Name() != "p") return;
  switch (p->Kind) {
    case TTypeKind::tkStrings: plat::SetPropText(obj, *p, child.Text()); return;
    case TTypeKind::tkClass:
    case TTypeKind::tkCollection:
    case TTypeKind::tkObjectList: return;
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
      int64_t v = 0;
      // Text that is not an integer is stored as 0, so "abc" overwrites the current value; floats
      // are treated alike.
      if (!plat::TryStrToInt64(child.Text(), v)) v = 0;
      plat::SetPropText(obj, *p, std::to_string(v));
      return;
    }
    case TTypeKind::tkFloat: {
      double v = 0;
      if (!plat::TryTextToFloat(child.Text(), v)) v = 0;
      if (p->SetFloat) p->SetFloat(obj, v);
      return;
    }
    default: plat::SetPropText(obj, *p, child.Text());
  }
}

bool ReadObject(plat::TObject* obj, const plat::TXmlElement* element, int depth) {
  if (!obj || !element) return true;
  // Properties are read before entries, with a try around each child, so one bad value does not
  // stop those after it.
  for (const auto& child : element->Children()) {
    try {
      ReadProp(*obj, *child, depth);
    } catch (const std::exception&) {
      // A value that does not fit its property is skipped.
    }
  }
  if (auto* coll = dynamic_cast<plat::TCollection*>(obj)) {
    coll->BeginUpdate();
    // Emptying comes before the loop, so an element without any "i" leaves an empty collection.
    coll->Clear();
    for (const auto& child : element->Children()) {
      if (child->Name() != "i" || depth >= kMaxNesting) continue;
      plat::TCollectionItem* item = coll->Add();
      if (const std::string* n = child->Attribute("name")) item->SetDisplayName(*n);
      ReadObject(item, child.get(), depth + 1);
    }
    coll->EndUpdate();
  } else if (auto* list = dynamic_cast<TXCustomObjectList*>(obj)) {
    const plat::TClass* base = list->ElementClass();
    // A list that names no element class accepts any registered persistent class.
    if (!base) base = &plat::TPersistent::StaticClass();
    for (const auto& child : element->Children()) {
      if (child->Name() != "i" || depth >= kMaxNesting) continue;
      const std::string* type = child->Attribute("type");
      const plat::TClass* cls = type ? plat::FindClass(*type) : nullptr;
      // Only classes of the list's kind are made from a document.
      if (!cls || !cls->InheritsFrom(*base)) continue;
      plat::Owned<plat::TObject> entry = XCore::Factory::CreateObjectOfClass(cls);
      if (!entry) continue;
      plat::TObject* raw = entry.get();
      // The list takes over the entry before its content is read, so the raw pointer is kept for
      // the call that follows.
      list->Add(entry.release());
      ReadObject(raw, child.get(), depth + 1);
    }
  } else if (auto* per = dynamic_cast<plat::TPersistent*>(obj)) {
    BinaryReader filer(*element);
    per->DefineProperties(filer);
  }
  return true;
}

}  // namespace

// Rewrites the exponent that fmt produces: 1e20 comes out as "1e+20" and becomes "1E20", while
// "1e-05" loses its zero and becomes "1E-5". Text without an exponent is returned unchanged.
// Fifteen digits do not preserve every double exactly: 0.1 + 0.2 gives "0.3".
std::string FloatToXMLText(double value) {
  std::string text = fmt::format("{:.15g}", value);
  // The framework's exponent form: "1E20", "1E-5".
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  std::string_view exp = std::string_view(text).substr(e + 1);
  bool negative = false;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    negative = exp[0] == '-';
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  return mantissa + "E" + (negative ? "-" : "") + std::string(exp);
}

bool WriteObjectXML(plat::TObject* obj, plat::TXmlElement* element) {
  return WriteObject(obj, element, 0);
}

bool ReadObjectXML(plat::TObject* obj, const plat::TXmlElement* element) {
  return ReadObject(obj, element, 0);
}

bool SaveObjectXMLText(plat::TObject* obj, bool indented, std::string& text) {
  plat::TXmlDocument doc;
  plat::TXmlElement& o = doc.CreateRoot("objects").AddChild("o");
  // The attribute is set for a component even when its name is empty; other objects get none.
  if (auto* c = dynamic_cast<plat::TComponent*>(obj)) o.SetAttribute("name", c->Name());
  if (!WriteObjectXML(obj, &o)) return false;
  text = doc.SaveToText(indented ? plat::TXmlLayout::xlIndented : plat::TXmlLayout::xlCompact);
  return true;
}

bool SaveObjectXML(plat::TObject* obj, plat::TStream& stream, bool indented) {
  std::string text;
  // The text is complete before the stream is touched, so a failed save writes nothing.
  if (!SaveObjectXMLText(obj, indented, text)) return false;
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  return true;
}

bool LoadObjectXMLText(plat::TObject* obj, const std::string& text) {
  // Empty text counts as success and leaves the object unchanged.
  if (text.empty()) return true;
  // A refused document (a DTD, an entity, nesting too deep) is a read
  // failure like any other, with the parser's reason.
  auto refuse = [](const std::string& reason) {
    Errors::ReplaceError(errRead, 0, reason);
    return false;
  };
  plat::TXmlDocument doc;
  std::string reason;
  if (!doc.LoadFromText(text, &reason)) return refuse(reason);
  if (doc.Root()->Name() != "objects") return refuse("the root element is not \"objects\"");
  // Just the first "o" is read; further ones under the root are ignored.
  const plat::TXmlElement* o = doc.Root()->FirstChild("o");
  if (!o) return refuse("no object element");
  if (!ReadObjectXML(obj, o)) return refuse("the object could not be read");
  return true;
}

bool LoadObjectXML(plat::TObject* obj, plat::TStream& stream) {
  if (stream.Size() == 0) return true;
  return LoadObjectXMLText(obj, ReadAllBytes(stream));
}

bool ReadSettingsText(plat::TStream& stream, std::string& text) {
  text.clear();
  try {
    const int64_t size = stream.Size();
    char head[5] = {};
    stream.SetPosition(0);
    // All three recognised openings are exactly five bytes long, the byte-order mark being three
    // of them. A shorter stream cannot match and goes on to be inflated.
    const bool five = size >= 5 && stream.Read(head, 5) == 5;
    // Rewinds again so that the five bytes just examined are part of what is read or inflated
    // next.
    stream.SetPosition(0);
    const std::string_view start(head, 5);
    if (five && (start == "objec" || start == "<?xml" || start == "\xEF\xBB\xBF<?")) {
      text = ReadAllBytes(stream);
      return true;
    }
    // Compressed: inflated into a capped buffer, and read as UTF-8 like the
    // uncompressed forms.
    plat::TMemoryStream inflated;
    TXCappedStream capped(&inflated, kMaxSettingsText);
    if (size <= 0 || !ZLib::ZReadStream(stream, capped, true, 0, size, nullptr, eaRecord))
      return false;
    // The text is assigned after inflation has succeeded, so a stream that breaks off or exceeds
    // the cap leaves it empty and not partly filled.
    text.assign(reinterpret_cast<const char*>(inflated.Memory()),
                static_cast<size_t>(inflated.Size()));
    return true;
  } catch (const std::exception&) {
    text.clear();
    return false;
  }
}

bool WriteSettingsStream(plat::TMemoryStream& source, plat::TStream& dest, bool compressed) {
  return ZLib::ZWriteMemoryStream(dest, source, compressed ? clDefault : clNone, nullptr, eaRecord);
}

}  // namespace XCore::Persistence

bool xCompactXMLObjectFiler::LoadObject(plat::TObject* obj, plat::TStream& stream) {
  try {
    return XCore::Persistence::LoadObjectXML(obj, stream);
  } catch (const std::exception&) {
    return false;
  }
}

bool xCompactXMLObjectFiler::SaveObject(plat::TObject* obj, plat::TStream& stream) {
  try {
    return XCore::Persistence::SaveObjectXML(obj, stream, false);
  } catch (const std::exception&) {
    return false;
  }
}

// Only saving differs from the compact filer. Loading is inherited, because the reader accepts
// either layout.
bool xXMLObjectFiler::SaveObject(plat::TObject* obj, plat::TStream& stream) {
  try {
    return XCore::Persistence::SaveObjectXML(obj, stream, true);
  } catch (const std::exception&) {
    return false;
  }
}
