// A tmpfs of a few KiB mounted for a test, where a full disk (or a read-only
// one) is the case: the kernel refuses the bytes past its size with ENOSPC as
// any full disk does. Mounting needs root (or CAP_SYS_ADMIN); where it is not
// allowed, Reason() says why and the test skips.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace proctest {

class SmallTmpfs {
 public:
  // Mounts a tmpfs at `folder` (made if missing) with `options`, as mount(8)
  // takes them ("size=20k", "ro").
  SmallTmpfs(const std::filesystem::path& folder, const std::string& options) : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    unsigned long flags = 0;
    std::string data = options;
    if (options == "ro" || options.rfind("ro,", 0) == 0) {
      flags |= MS_RDONLY;
      data = options.size() > 2 ? options.substr(3) : "";
    }
    if (mount("tmpfs", folder_.c_str(), "tmpfs", flags, data.c_str()) == 0) {
      mounted_ = true;
    } else {
      reason_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) + "): it needs root";
    }
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace proctest
