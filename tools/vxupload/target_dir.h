// Where vxupload puts the files it fetches. Names come from the logger's
// catalogue, that is from outside: a file is only ever made inside this
// directory (never through a path or a symbolic link), under a temporary
// name first, and takes its real name only when it is whole and its size is
// the catalogue's. Without force an existing file is never replaced.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class TargetDir {
 public:
  ~TargetDir();
  // Opens the directory, making it (and its parents) when it is missing,
  // and makes sure files can be made in it.
  bool open(const std::string& path, std::string* error);
  const std::string& path() const { return path_; }

  // Whether name can be made here: Unsafe when it is not one file name
  // (the caller has made it safe already: this is the last guard).
  enum class Check { Ok, Unsafe, Exists };
  Check check(const std::string& name, bool force, std::string* why) const;

  // One file at a time.
  bool begin(const std::string& name, std::string* error);
  bool write(const uint8_t* bytes, size_t n);
  enum class Finish {
    Kept,    // the file has its name
    Exists,  // a file of that name came meanwhile, and force was not given
    Failed,  // it could not be written whole, or not renamed
  };
  Finish finish(long size, bool force, std::string* error);
  void abandon();  // the temporary file goes; the real name was never touched

 private:
  int dir_ = -1;
  std::string path_;
  int fd_ = -1;
  std::string name_, temp_;
  bool writeFailed_ = false;
  std::string writeError_;
};
