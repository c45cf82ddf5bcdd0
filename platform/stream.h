// The class library's streams: a byte stream with 64-bit positions and sizes,
// a memory stream and a file stream over a POSIX descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/object.h"

namespace plat {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  PLAT_CLASS(TStream, TObject)

 public:
  // Read and Write answer the bytes moved (0 at the end, never negative).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize();
  virtual void SetSize(int64_t new_size);

  int64_t Size() { return GetSize(); }
  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }

  // Whole-or-raise variants: EReadError "Stream read error" and EWriteError
  // "Stream write error" when fewer bytes move.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's position (count 0: the whole source
  // from its beginning); answers the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);

  template <class T>
  void ReadValue(T& v) {
    ReadBuffer(&v, sizeof v);
  }
  template <class T>
  void WriteValue(const T& v) {
    WriteBuffer(&v, sizeof v);
  }
};

class TMemoryStream : public TStream {
  PLAT_CLASS(TMemoryStream, TStream)

 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t new_size) override;

  void Clear();
  // Room for `capacity` bytes, so that writing up to that size never moves
  // the bytes already held.
  void Reserve(int64_t capacity);
  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& target);
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// The memory stream's bytes as a string (all of them, wherever its position).
inline std::string MemoryText(const TMemoryStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.Memory()), stream.Bytes().size());
}

// Open modes of the class library's file stream.
enum : uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
  // Creates a file that did not exist (never truncates one, never follows a
  // link at the path): EEXIST or ELOOP say that the name is taken.
  fmCreateNew = 0xFE00,
};

// A stream over an open descriptor; the handle stream does not close it.
class THandleStream : public TStream {
  PLAT_CLASS(THandleStream, TStream)

 public:
  explicit THandleStream(int handle = -1) : handle_(handle) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  void SetSize(int64_t new_size) override;
  int Handle() const { return handle_; }

 protected:
  int handle_;
};

// A file opened by name; raises EFOpenError / EFCreateError (with errno kept
// in LastErrno) when it cannot be opened.
class TFileStream : public THandleStream {
  PLAT_CLASS(TFileStream, THandleStream)

 public:
  TFileStream(const std::string& path, uint16_t mode);
  ~TFileStream() override;
  const std::string& FileName() const { return path_; }
  int LastErrno() const { return errno_; }

 private:
  std::string path_;
  int errno_ = 0;
};

}  // namespace plat
