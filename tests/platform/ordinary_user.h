// Runs a block of a test as a user without special rights, so that a
// read-only folder refuses writes also when the tests run as root (as they
// do on a fresh CI machine): root takes the effective id of "nobody" for
// the block and gets its own back afterwards.
#pragma once

#include <unistd.h>

namespace mirvolt::test_user {

constexpr uid_t Nobody = 65534;

class OrdinaryUser {
 public:
  OrdinaryUser() : was_root_(::geteuid() == 0) {
    if (was_root_) ok_ = ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
  }
  ~OrdinaryUser() {
    if (was_root_) {
      [[maybe_unused]] const int uid_back = ::seteuid(0);
      [[maybe_unused]] const int gid_back = ::setegid(0);
    }
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;
  // False when root could not give up its rights; the test cannot check
  // what it means to then.
  bool ok() const { return ok_; }

 private:
  bool was_root_ = false;
  bool ok_ = true;
};

}  // namespace mirvolt::test_user
