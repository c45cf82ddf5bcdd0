// The class library's registry object over the key store: a root, a current
// key opened by path, and typed reads and writes of its values. Reads of a
// value of the wrong type and failed writes raise ERegistryException, as the
// class library's do; reads with defaults live in the framework's TXRegistry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/key_store.h"
#include "platform/object.h"

namespace plat {

PLAT_EXCEPTION(ERegistryException, Exception);

// Access rights of an opened registry object.
enum : uint32_t {
  KEY_READ = 0x20019,
  KEY_WRITE = 0x20006,
  KEY_ALL_ACCESS = 0xF003F,
};

// The class library's coarse value types.
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry : public TObject {
  PLAT_CLASS(TRegistry, TObject)

 public:
  TRegistry() = default;
  explicit TRegistry(uint32_t access) : access_(access) {}

  HKEY RootKey() const { return root_; }
  // Closes the current key.
  void SetRootKey(HKEY root);
  uint32_t Access() const { return access_; }
  void SetAccess(uint32_t access) { access_ = access; }
  // The open key's path below the root, without leading "\"; empty for the root.
  const std::string& CurrentPath() const { return path_; }
  bool HasCurrentKey() const { return open_; }

  // A key starting with "\" is taken from the root, any other from the
  // current key. False when it does not exist (and may not be created).
  bool OpenKey(const std::string& key, bool can_create);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();

  bool CreateKey(const std::string& key);
  bool DeleteKey(const std::string& key);
  bool KeyExists(const std::string& key);
  bool HasSubKeys();
  std::vector<std::string> GetKeyNames();
  std::vector<std::string> GetValueNames();

  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  TRegDataType GetDataType(const std::string& name);
  // The raw type; None when the value does not exist.
  TKeyValueKind GetValueKind(const std::string& name);

  // Empty for a missing value; raises for a value that holds no text.
  std::string ReadString(const std::string& name);
  // Raise for a missing value or one of another type.
  int32_t ReadInteger(const std::string& name);
  bool ReadBool(const std::string& name);
  int64_t ReadInt64(const std::string& name);
  std::string ReadBinaryData(const std::string& name);
  std::vector<std::string> ReadMultiString(const std::string& name);

  // Raise when the value cannot be written (read-only access, no key, the
  // store cannot be saved).
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int32_t value);
  void WriteBool(const std::string& name, bool value);
  void WriteInt64(const std::string& name, int64_t value);
  void WriteBinaryData(const std::string& name, const std::string& bytes);
  void WriteMultiString(const std::string& name, const std::vector<std::string>& items);

 private:
  std::string Resolve(const std::string& key) const;
  bool ReadRaw(const std::string& name, TKeyValue& value);
  void WriteRaw(const std::string& name, const TKeyValue& value);

  HKEY root_ = HKEY_CURRENT_USER;
  uint32_t access_ = KEY_ALL_ACCESS;
  std::string path_;
  bool open_ = false;
  bool read_only_ = false;
};

}  // namespace plat
