/*
 * Offers registry-style keys and typed values on top of TKeyStore. The object holds only the root,
 * the current path and the open and read-only flags; each operation makes a short-lived store for
 * that root. OpenKey or OpenKeyReadOnly sets the path that the value methods then work on, while
 * key methods resolve their argument against it. Reads pass through ReadRaw and then check the
 * kind, and writes pass through WriteRaw, which raises when the value can't be stored.
 */
#include "platform/registry.h"

#include <fmt/format.h>

namespace plat {

namespace {

// Appends rel to base part by part, dropping empty parts, so leading, doubled and trailing
// backslashes vanish: "A" with "\B\\C\" gives "A\B\C". base is taken as it is.
std::string Join(const std::string& base, const std::string& rel) {
  std::string path = base;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!path.empty()) path += '\\';
    path += part;
    part.clear();
  };
  for (char c : rel) {
    if (c == '\\')
      flush();
    else
      part += c;
  }
  // The last part has no backslash after it to flush it.
  flush();
  return path;
}

// Never returns, so callers can use the value straight after their check.
[[noreturn]] void InvalidType(const std::string& name) {
  throw ERegistryException(fmt::format("Invalid data type for '{}'", name));
}

}  // namespace

void TRegistry::SetRootKey(HKEY root) {
  // The open path belongs to the old root, so it is dropped before the root changes.
  CloseKey();
  root_ = root;
}

// A leading backslash starts from the root, anything else from the open key. With "A\B" open, "C"
// gives "A\B\C" and "\C" gives "C".
std::string TRegistry::Resolve(const std::string& key) const {
  if (!key.empty() && key[0] == '\\') return Join("", key);
  return Join(open_ ? path_ : "", key);
}

bool TRegistry::OpenKey(const std::string& key, bool can_create) {
  std::string path = Resolve(key);
  TKeyStore store(root_);
  bool exists = store.KeyExists(path);
  // KEY_WRITE is a mask of several bits, so the whole mask is compared; a single shared bit does
  // not count as write access.
  if (!exists && can_create && (access_ & KEY_WRITE) == KEY_WRITE) exists = store.CreateKey(path);
  // Nothing has been changed yet, so after a failure the previously open key stays current.
  if (!exists) return false;
  path_ = path;
  open_ = true;
  // Without write access an existing key still opens, but as read-only.
  read_only_ = (access_ & KEY_WRITE) != KEY_WRITE;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  std::string path = Resolve(key);
  if (!TKeyStore(root_).KeyExists(path)) return false;
  path_ = path;
  open_ = true;
  // Holds even when the access rights allow writing, until another key is opened or this one is
  // closed.
  read_only_ = true;
  return true;
}

void TRegistry::CloseKey() {
  path_.clear();
  open_ = false;
  read_only_ = false;
}

// Goes by the access rights alone and does not make the new key the current one.
bool TRegistry::CreateKey(const std::string& key) {
  if ((access_ & KEY_WRITE) != KEY_WRITE) return false;
  return TKeyStore(root_).CreateKey(Resolve(key));
}

bool TRegistry::DeleteKey(const std::string& key) {
  if ((access_ & KEY_WRITE) != KEY_WRITE) return false;
  return TKeyStore(root_).DeleteKey(Resolve(key));
}

bool TRegistry::KeyExists(const std::string& key) {
  return TKeyStore(root_).KeyExists(Resolve(key));
}

bool TRegistry::HasSubKeys() { return !GetKeyNames().empty(); }

std::vector<std::string> TRegistry::GetKeyNames() { return TKeyStore(root_).SubKeyNames(path_); }

std::vector<std::string> TRegistry::GetValueNames() { return TKeyStore(root_).ValueNames(path_); }

bool TRegistry::ValueExists(const std::string& name) {
  return TKeyStore(root_).ReadValue(path_, name).has_value();
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (read_only_) return false;
  return TKeyStore(root_).DeleteValue(path_, name);
}

TKeyValueKind TRegistry::GetValueKind(const std::string& name) {
  auto v = TKeyStore(root_).ReadValue(path_, name);
  return v ? v->Kind : TKeyValueKind::None;
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
  switch (GetValueKind(name)) {
    case TKeyValueKind::String: return TRegDataType::rdString;
    case TKeyValueKind::ExpandString: return TRegDataType::rdExpandString;
    case TKeyValueKind::DWord: return TRegDataType::rdInteger;
    case TKeyValueKind::Binary: return TRegDataType::rdBinary;
    // 64-bit and multi-string values end up here, as does a missing value.
    default: return TRegDataType::rdUnknown;
  }
}

// Answers false and leaves value alone when there is none, so each reader decides whether a
// missing value is an error.
bool TRegistry::ReadRaw(const std::string& name, TKeyValue& value) {
  auto v = TKeyStore(root_).ReadValue(path_, name);
  if (!v) return false;
  value = std::move(*v);
  return true;
}

std::string TRegistry::ReadString(const std::string& name) {
  TKeyValue v;
  // A missing string reads as empty; only a value of another kind raises.
  if (!ReadRaw(name, v)) return {};
  if (v.Kind != TKeyValueKind::String && v.Kind != TKeyValueKind::ExpandString) InvalidType(name);
  return v.Text;
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  TKeyValue v;
  // Unlike strings, a missing integer raises too, since no number could stand for "absent".
  if (!ReadRaw(name, v) || v.Kind != TKeyValueKind::DWord) InvalidType(name);
  // Keeps the low 32 bits as a signed number, so a stored 4294967295 reads as -1.
  return int32_t(uint32_t(v.Number));
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

int64_t TRegistry::ReadInt64(const std::string& name) {
  TKeyValue v;
  if (!ReadRaw(name, v) || v.Kind != TKeyValueKind::QWord) InvalidType(name);
  return int64_t(v.Number);
}

std::string TRegistry::ReadBinaryData(const std::string& name) {
  TKeyValue v;
  // Data with no kind is accepted as bytes as well, but a missing value raises.
  if (!ReadRaw(name, v) || (v.Kind != TKeyValueKind::Binary && v.Kind != TKeyValueKind::None))
    InvalidType(name);
  return v.Text;
}

std::vector<std::string> TRegistry::ReadMultiString(const std::string& name) {
  TKeyValue v;
  if (!ReadRaw(name, v)) return {};
  if (v.Kind != TKeyValueKind::MultiString) InvalidType(name);
  return v.Items;
}

void TRegistry::WriteRaw(const std::string& name, const TKeyValue& value) {
  // The permission tests come first, so a refused write never reaches the store. A failure in the
  // store raises the same exception.
  if (read_only_ || (access_ & KEY_WRITE) != KEY_WRITE ||
      !TKeyStore(root_).WriteValue(path_, name, value))
    throw ERegistryException(fmt::format("Failed to set data for '{}'", name));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteRaw(name, TKeyValue::String(value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteRaw(name, TKeyValue::ExpandString(value));
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  WriteRaw(name, TKeyValue::DWord(uint32_t(value)));
}

void TRegistry::WriteBool(const std::string& name, bool value) {
  // Booleans are stored as integers 1 and 0, while ReadBool takes any non-zero integer as true.
  WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteInt64(const std::string& name, int64_t value) {
  // The cast keeps the bits, so negative numbers come back unchanged from ReadInt64.
  WriteRaw(name, TKeyValue::QWord(uint64_t(value)));
}

void TRegistry::WriteBinaryData(const std::string& name, const std::string& bytes) {
  WriteRaw(name, TKeyValue::Binary(bytes));
}

void TRegistry::WriteMultiString(const std::string& name, const std::vector<std::string>& items) {
  WriteRaw(name, TKeyValue::MultiString(items));
}

}  // namespace plat
