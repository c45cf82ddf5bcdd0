/*
 * Moves settings between an object and a stream, a file or the key store, reporting failures,
 * exceptions included, as false. The file methods wrap the stream methods, which leave parsing and
 * writing to the persistence helpers. BeforeSave runs ahead of the writing, and an exception from
 * it ends the save as failed.
 */
#include "core/settings.h"

#include "core/io.h"
#include "core/language_table.h"
#include "core/notification_kinds.h"
#include "core/object_text.h"
#include "core/published_properties.h"
#include "core/xml_persistence.h"
#include "platform/file_utils.h"
#include "platform/properties.h"

bool TXCustomIni::LoadFromStream(plat::TStream& stream) {
  bool ok = false;
  try {
    std::string text;
    if (XCore::Persistence::ReadSettingsText(stream, text) && !text.empty()) {
      if (text.compare(0, 6, "object") == 0) {
        // Whoever saved it, it now describes this component.
        const size_t eol = text.find_first_of("\r\n");
        // Only the first line changes: "object OldSettings: TOldIni" becomes "object Settings:
        // TTestIni", or "object TTestIni" for a component without a name.
        const std::string head =
            Name().empty() ? "object " + ClassName() : "object " + Name() + ": " + ClassName();
        text.replace(0, eol == std::string::npos ? text.size() : eol, head);
      }
      // The new head still begins with 'o', so the first letter is enough to choose the reader.
      ok = text[0] == 'o' ? XCore::Persistence::ReadComponentText(text, *this)
                          : XCore::Persistence::LoadObjectXMLText(this, text);
    }
  } catch (...) {
    ok = false;
  }
  // A try of its own lets AfterLoad run after a failed read too, and an exception from it does not
  // change the result.
  try {
    AfterLoad();
  } catch (...) {
  }
  return ok;
}

bool TXCustomIni::SaveToStream(plat::TStream& stream, bool compressed) {
  try {
    BeforeSave();
    // The document is built in memory first, so a failure while building it writes nothing to the
    // target stream.
    plat::Owned<plat::TMemoryStream> xml(plat::New<plat::TMemoryStream>());
    if (!XCore::Persistence::SaveObjectXML(this, *xml, true)) return false;
    return XCore::Persistence::WriteSettingsStream(*xml, stream, compressed);
  } catch (...) {
    return false;
  }
}

bool TXCustomIni::LoadFromRegistry(const std::string& key) {
  bool ok = false;
  try {
    ok = XEngine::LoadPublishedFromRegistry(this, key);
  } catch (...) {
  }
  try {
    AfterLoad();
  } catch (...) {
  }
  return ok;
}

bool TXCustomIni::SaveToRegistry(const std::string& key) {
  try {
    BeforeSave();
    return XEngine::SavePublishedToRegistry(this, key);
  } catch (...) {
    return false;
  }
}

bool TXCustomIni::LoadFromFile(const std::string& file_name) {
  try {
    if (!plat::FileExists(file_name)) {
      // LoadFromStream is not reached on this path, so its AfterLoad call is made here.
      AfterLoad();
      return false;
    }
    plat::TFileStream file(file_name, plat::fmOpenRead);
    return LoadFromStream(file);
  } catch (...) {
    return false;
  }
}

bool TXCustomIni::SaveToFile(const std::string& file_name, bool compressed) {
  std::string temp;
  bool ok = false;
  try {
    // The temporary file lies in the target's folder, as a rename in one step needs both names on
    // one file system.
    temp = XCore::IO::UniqueFileName(plat::ChangeFileExt(file_name, ".tmp"));
    if (temp.empty() || !plat::CreateNewFile(temp)) return false;
    {
      // The inner block closes the file before it is renamed.
      plat::TFileStream file(temp, plat::fmOpenWrite);
      ok = SaveToStream(file, compressed);
    }
    if (ok && temp != file_name) {
      // Renamed over the old file in one step: at every moment one complete
      // settings file is there.
      ok = plat::RenameFile(temp, file_name);
    }
  } catch (...) {
    ok = false;
  }
  // After a successful rename temp no longer exists, so this removes what a failed save left. The
  // name test spares a target that itself ends in .tmp and was written directly.
  if (!temp.empty() && temp != file_name && plat::FileExists(temp)) plat::DeleteFile(temp);
  return ok;
}

bool TXCustomIni::ReloadFromRegistry(const std::string& key) {
  try {
    Reset();
    return LoadFromRegistry(key);
  } catch (...) {
    return false;
  }
}

void TXCustomIni::EndUpdate() {
  // The count stops at zero, so an extra EndUpdate neither notifies nor upsets the next
  // BeginUpdate.
  if (updates_ > 0 && --updates_ == 0) NotifyChanged();
}

void TXCustomIni::NotifyChanged() {
  NotifyObservers(TXNotification<TXChangedAspect>::Make(plat::New<TXChangedAspect>(), this));
}

void TXIni::Reset() {
  TXCustomIni::Reset();
  lgID = XPulse::Lg::DefaultLgID();
}

void TXIni::DescribeProperties(plat::TPropTable& t) {
  t.String("DocType", &TXIni::DocType);
  t.Integer("DocVer", &TXIni::DocVer);
  t.Int64("lgID", &TXIni::lgID);
}
