// The stand-in for the system's code-signature check of a downloaded program.
// A program is known by what the desktop would do with it, not by one
// extension. Only a native program (ELF or "#!") can pass: it is copied into
// a private folder, the copy is checked against a detached Ed25519 signature
// and only that copy is made executable, so the bytes checked are the bytes
// that run and nothing can swap them in between.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum class TDownloadKind {
  Document,       // opened with the desktop's handler
  NativeProgram,  // ELF or "#!": runs once its signature verifies
  OtherProgram,   // a Windows program, an installer, a desktop entry, ...: never started
};

// By the first bytes (read without following a link), the shared-mime-info
// type and the name's extension, in any case.
TDownloadKind DownloadKind(const std::string& path);

// The length of a detached Ed25519 signature.
inline constexpr size_t kEd25519SignatureSize = 64;

// True when `signature` (raw bytes) is `public_key_pem`'s Ed25519 signature
// of `data`; false for any other key type, size or content.
bool VerifyEd25519(const std::string& data, const std::string& signature,
                   const std::string& public_key_pem);

// The folder (mode 0700, from mkdtemp) that the checked copies run from;
// removed with everything in it when the program ends. Empty when it cannot
// be made.
std::string PrivateRunFolder();

// Copies `file` (a regular file, no link followed) into a new folder of its
// own inside PrivateRunFolder, checks the copy's bytes against the signature
// and, only when they verify, makes the copy executable by its owner.
// Answers the copy's path, or empty (and no copy left) on any failure.
std::string PrepareSignedProgram(const std::string& file, const std::string& signature,
                                 const std::string& public_key_pem);

}  // namespace plat
