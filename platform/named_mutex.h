// Named mutexes between the running programs of one user: the single-instance
// test of a program and the installer's "is it still running" question. A
// mutex is an flock'ed lock file in the user's runtime folder, so the system
// releases it when its holder ends, also by a crash, and a holder killed
// half-way never blocks the next start.
#pragma once

#include <string>

#include "platform/object.h"

namespace plat {

class TNamedMutex : public TObject {
  PLAT_CLASS(TNamedMutex, TObject)

 public:
  ~TNamedMutex() override;  // releases the mutex

  const std::string& Name() const { return name_; }

  // Takes the mutex for this process and keeps it until freed. None when it
  // is held already, by another process or by this one (`already_exists`
  // then true), or when it cannot be made (false).
  static TNamedMutex* Create(const std::string& name, bool& already_exists);
  // Whether some process holds the mutex now.
  static bool Exists(const std::string& name);

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace plat
