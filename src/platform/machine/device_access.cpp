/*
 * Builds the permission message from the path's owning group, suggesting usermod; if stat fails,
 * the group has no entry or its id is 0, it only suggests asking for access.
 */
#include "platform/machine/device_access.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace pc {

std::string permissionFix(const std::string& path) {
  std::string msg = path + ": " + std::strerror(EACCES);
  struct stat st {};
  group* g = ::stat(path.c_str(), &st) == 0 ? ::getgrgid(st.st_gid) : nullptr;
  if (g && st.st_gid != 0)
    msg += std::string("; it belongs to the group '") + g->gr_name +
           "': join it with 'sudo usermod -aG " + g->gr_name + " $USER' and log in again";
  else
    msg += "; ask for read and write access to it";
  return msg;
}

}  // namespace pc
