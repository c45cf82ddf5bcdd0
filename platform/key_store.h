// The key store that stands in for the system registry: a hierarchy of keys
// holding typed values, one file per root under the user's configuration
// folder. Names compare without regard to ASCII case; sub-keys list in the
// registry's order (case-insensitive alphabetical), values in creation order.
// Every change is saved at once by writing a temporary file and renaming it
// over the old one, under a lock file, so that two programs of the user
// never lose each other's changes and a crash never leaves half a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Root keys, with the registry's numbers so that stored scripts can name them.
using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

// Value types, numbered as the registry numbers them.
enum class TKeyValueKind : uint32_t {
  None = 0,
  String = 1,
  ExpandString = 2,
  Binary = 3,
  DWord = 4,
  MultiString = 7,
  QWord = 11,
};

struct TKeyValue {
  TKeyValueKind Kind = TKeyValueKind::None;
  std::string Text;                // String and ExpandString; the bytes of Binary and None
  uint64_t Number = 0;             // DWord (low 32 bits) and QWord
  std::vector<std::string> Items;  // MultiString

  static TKeyValue String(std::string text);
  static TKeyValue ExpandString(std::string text);
  static TKeyValue DWord(uint32_t value);
  static TKeyValue QWord(uint64_t value);
  static TKeyValue Binary(std::string bytes);
  static TKeyValue MultiString(std::vector<std::string> items);

  friend bool operator==(const TKeyValue&, const TKeyValue&) = default;
};

// "HKEY_CURRENT_USER" and so on; empty for a number that is no root.
std::string RootKeyName(HKEY root);

// The folder of the root files: $CORVANE_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/corvane/registry, else ~/.config/corvane/registry; read
// anew on every call, with a trailing "/".
std::string KeyStoreFolder();

// ASCII case folding for names, and the registry's order of sub-keys.
bool SameKeyName(const std::string& a, const std::string& b);
bool KeyNameLess(const std::string& a, const std::string& b);

// One root of the key store. A handle: cheap to make, and every call sees the
// file as it is now (changes that another program saved are picked up).
// Paths are key names joined by "\"; empty parts are ignored, so "" and "\"
// both name the root key itself. Calls are safe from any thread.
class TKeyStore {
 public:
  explicit TKeyStore(HKEY root);

  // False for an unknown root; every call then fails.
  bool Valid() const { return !file_.empty(); }
  // The root's file.
  const std::string& FileName() const { return file_; }

  bool KeyExists(const std::string& path) const;
  // Creates the key and every missing parent; true when it exists afterwards.
  bool CreateKey(const std::string& path);
  // Deletes the key with all its sub-keys and values; the root key itself
  // cannot be deleted. False when there is no such key.
  bool DeleteKey(const std::string& path);
  std::vector<std::string> SubKeyNames(const std::string& path) const;
  std::vector<std::string> ValueNames(const std::string& path) const;

  std::optional<TKeyValue> ReadValue(const std::string& path, const std::string& name) const;
  // Adds or replaces the value of an existing key (a replaced value keeps the
  // case of its stored name). False when the key does not exist or the file
  // cannot be saved; the store is then unchanged.
  bool WriteValue(const std::string& path, const std::string& name, const TKeyValue& value);
  bool DeleteValue(const std::string& path, const std::string& name);

  // True when the root's file exists but could not be understood: it then
  // reads as empty, and the first save keeps it beside the new one (as
  // "<file>.damaged", or with a counter) instead of overwriting it.
  bool Damaged() const;

 private:
  std::string file_;
};

}  // namespace plat
