// The XML object document: any persistent object's published state as a
// small XML document and back. It is the form in which objects are stored in
// containers (compact) and in which settings files are saved (indented);
// settings streams are also accepted as object text or as zlib-compressed
// XML, recognised by their first bytes.
//
// Shape: root "objects" holding one "o"; an "o" holds one "p" (attribute
// "name", text the value) per written published property in table order,
// a nested "o" for a held object, then "i" per collection item (attribute
// "name", the display name) or per object-list entry (attribute "type", the
// class name), or a "p" of upper-case hex per binary defined property.
#pragma once

#include <cstdint>
#include <string>

#include "core/object_text.h"
#include "platform/object.h"
#include "platform/stream.h"
#include "platform/xml_document.h"

namespace XCore::Persistence {

// How deep the object writers and readers (XML and text) follow held objects:
// deeper graphs (a cycle of held objects, a hostile text) are cut off.
inline constexpr int kMaxNesting = 32;

// The recursive writer and reader of one "o" element. Reading skips
// properties the object does not publish and values that do not fit; a
// collection is emptied and refilled, an object list gains entries (of
// classes that descend from its element class).
bool WriteObjectXML(plat::TObject* obj, plat::TXmlElement* element);
bool ReadObjectXML(plat::TObject* obj, const plat::TXmlElement* element);

// The document of an object; a component's "o" carries its name.
bool SaveObjectXML(plat::TObject* obj, plat::TStream& stream, bool indented);
// An empty stream does nothing; otherwise the whole stream from its start.
// False for text that is not an object document.
bool LoadObjectXML(plat::TObject* obj, plat::TStream& stream);
bool LoadObjectXMLText(plat::TObject* obj, const std::string& text);
bool SaveObjectXMLText(plat::TObject* obj, bool indented, std::string& text);

// The value text of a float in the framework's fixed format: general, up to
// 15 significant digits, "." whatever the locale.
std::string FloatToXMLText(double value);

// Settings streams: text that begins "objec", "<?xml" or a UTF-8 byte-order
// mark and "<?" is taken as it is; anything else (also fewer than five
// bytes) is inflated, and gives empty text when it does not inflate or
// inflates beyond kMaxSettingsText.
inline constexpr int64_t kMaxSettingsText = 64 << 20;
bool ReadSettingsText(plat::TStream& stream, std::string& text);
// Source whole into Dest, zlib-compressed at the default level when asked.
bool WriteSettingsStream(plat::TMemoryStream& source, plat::TStream& dest, bool compressed);

}  // namespace XCore::Persistence

// Compact XML documents.
class xCompactXMLObjectFiler : public TXCustomObjectFiler {
  PLAT_CLASS(xCompactXMLObjectFiler, TXCustomObjectFiler)

 public:
  bool LoadObject(plat::TObject* obj, plat::TStream& stream) override;
  bool SaveObject(plat::TObject* obj, plat::TStream& stream) override;
};

// Indented XML documents, as settings files are written.
class xXMLObjectFiler : public xCompactXMLObjectFiler {
  PLAT_CLASS(xXMLObjectFiler, xCompactXMLObjectFiler)

 public:
  bool SaveObject(plat::TObject* obj, plat::TStream& stream) override;
};
