// Bytes set aside in a temporary file with no name, to be read back later:
// for what a task keeps a long while but seldom looks at (a scan's pictures
// that wait for their turn), so that the process holds none of it in
// memory. The file goes with the object, or with the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

class TSpillFile {
 public:
  // A file in `folder` (the temporary folder when empty); nullptr when none
  // can be made there.
  static std::unique_ptr<TSpillFile> Create(const std::string& folder = {});
  ~TSpillFile();
  TSpillFile(const TSpillFile&) = delete;
  TSpillFile& operator=(const TSpillFile&) = delete;

  // Appends the bytes and answers where they went; false (nothing kept)
  // when the file system refuses them. Any thread.
  bool Put(const void* data, size_t size, uint64_t& offset);
  // Bytes put earlier; false when they cannot be read whole. Any thread.
  bool Get(uint64_t offset, void* data, size_t size) const;
  uint64_t Size() const;

 private:
  explicit TSpillFile(int fd) : fd_(fd) {}
  int fd_;
  mutable std::mutex lock_;
  uint64_t end_ = 0;
};

}  // namespace plat
