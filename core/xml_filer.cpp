/*
 * Loads and saves the object of a filer's first group as an XML document. Exceptions from the XML
 * code become a false result, after which the progress section is ended and the outcome is
 * recorded as a read or write error.
 */
#include "core/xml_filer.h"

#include "core/error_registry.h"
#include "core/progress.h"
#include "core/xml_persistence.h"

namespace {

plat::TObject* FirstObject(TXFiler& filer) {
  return filer.Groups().Count() ? filer.Groups().Items(0)->Obj : nullptr;
}

}  // namespace

bool TXCustomXMLFiler::LoadFromStream(plat::TStream& stream, TXProgress* progress,
                                      uint8_t raise_on_error) {
  bool ok = true;
  try {
    // The object is looked up before the stream is touched, so without one the position stays
    // where it was.
    if (plat::TObject* obj = FirstObject(*this)) {
      stream.SetPosition(0);
      ok = XCore::Persistence::LoadObjectXML(obj, stream);
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // Ending the section comes before SetError, so it is closed even if SetError raises.
  XCore::Progress::EndSection(progress);
  XCore::Errors::SetError(ok, errRead, 0, {}, raise_on_error);
  return ok;
}

bool TXCustomXMLFiler::AltLoadFromStream(plat::TStream& stream, TXProgress* progress,
                                         uint8_t raise_on_error) {
  // The qualified call skips virtual dispatch: an override of LoadFromStream in a descendant is
  // not run from here.
  return TXCustomXMLFiler::LoadFromStream(stream, progress, raise_on_error);
}

bool TXCustomXMLFiler::SaveToStream(plat::TStream& stream, TXProgress* progress,
                                    uint8_t raise_on_error) {
  bool ok = true;
  try {
    if (plat::TObject* obj = FirstObject(*this))
      ok = XCore::Persistence::SaveObjectXML(obj, stream, false);
  } catch (const std::exception&) {
    ok = false;
  }
  XCore::Progress::EndSection(progress);
  XCore::Errors::SetError(ok, errWrite, 0, {}, raise_on_error);
  return ok;
}

void TXMLFiler::Bind(plat::TObject* obj, int32_t mode, const std::bitset<256>& options) {
  TXCustomXMLFiler::Bind(obj, mode, options);
  Groups().AddGroup(this, TXCustomXMLFilerGroup::StaticClass(), nullptr, obj);
}
