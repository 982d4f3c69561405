// Files of the field computer. Names are DOS names, looked up in the working
// directory without regard to case; a blank before the dot is dropped on disk.
// Streams opened without "b" in their mode are DOS text files: every "\n"
// written becomes CR LF, and CR LF or LF are both accepted on reading.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace pc {

struct FILE;  // a stream of the field computer

FILE* fopen(const char* name, const char* mode);
int fclose(FILE* f);
int fprintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int fscanf(FILE* f, const char* fmt, ...) __attribute__((format(scanf, 2, 3)));
size_t fread(void* buf, size_t size, size_t n, FILE* f);
size_t fwrite(const void* buf, size_t size, size_t n, FILE* f);
int fputs(const char* s, FILE* f);
int fgetc(FILE* f);
char* fgets(char* buf, int n, FILE* f);
int fseek(FILE* f, long offset, int whence);
long ftell(FILE* f);
int feof(FILE* f);
int ferror(FILE* f);
int fflush(FILE* f);
// Flushes the stream and makes its data reach the disk; 0 on success.
int fcommit(FILE* f);
// Flushes the stream and makes its data and its size reach the disk (not its
// times, which cost a second write of the disk); 0 on success.
int fdatasync(FILE* f);
// A stream that writes a new file beside `name` (mode "w" or "wb"): fclose
// puts it in place of name whole (synced, renamed over it, the folder
// synced) and answers 0; when anything failed it removes the new file,
// leaves name as it was and answers -1. A power cut leaves the old file or
// the new one, never a mix or an empty file.
FILE* freplace(const char* name, const char* mode);
// Makes the working directory's names (a new file, a rename) reach the disk.
int syncFolder();
// Cuts the file to size bytes (as DOS chsize does) and leaves the stream at
// its new end; pending output is flushed first. 0 on success.
int chsize(FILE* f, long size);
int unlink(const char* name);

// DOS file search: normal files only, pattern with * and ?, case-insensitive.
struct ffblk {
  char ff_reserved[21];
  char ff_attrib;
  unsigned ff_ftime;
  unsigned ff_fdate;
  long ff_fsize;
  char ff_name[13];
  // host side: where the search stands
  int ff_index;
  char ff_pattern[64];
};
constexpr int FA_NORMAL = 0;
int findfirst(const char* pattern, ffblk* blk, int attrib);  // 0 when found
int findnext(ffblk* blk);

struct dfree {
  unsigned df_avail;  // free clusters
  unsigned df_total;  // all clusters
  unsigned df_bsec;   // bytes per sector
  unsigned df_sclus;  // sectors per cluster
};
int getdisk();
void getdfree(unsigned char drive, dfree* d);
char* getcwd(char* buf, int n);

// Machine side: the working directory, and a disk of limited size for tests.
void setWorkingDirectory(const std::string& hostPath);
const std::string& workingDirectory();
std::string hostPathFor(const char* dosName);  // where a DOS name lives on the host
// Limits the bytes the program may still write (-1: the real disk decides).
void setDiskBudget(long long bytes);
// Makes every write fail as if the medium had gone, while free space looks fine.
// Writes are counted against the budget, and refused, where the operating
// system would take them: when the stream puts them out (a flush, a seek,
// the close), so that a refusal can come after the write was taken.
void setWritesFail(bool fail);
// Makes the rename that puts a replacement in place fail.
void setRenamesFail(bool fail);
// Every sync the program asks for, as tests see them: when (machine time),
// what (a file's data, a whole file, the folder), the file's DOS name and
// its size then ("" and -1 for the folder).
struct SyncSeen {
  enum Kind { Data, Whole, Folder };
  int64_t atMs = 0;
  Kind kind = Data;
  std::string name;
  long size = -1;
};
void setSyncObserver(std::function<void(const SyncSeen&)> observer);  // null: none
// Sees which files the program found and read that were on the disk before
// it, and which it wrote: the trace of a session (trace.h).
class FileTap {
 public:
  virtual ~FileTap() = default;
  // An existing file opened for reading, and where it lives on the host.
  virtual void fileRead(const std::string& dosName, const std::string& hostPath) = 0;
  virtual void fileWritten(const std::string& dosName) = 0;
  virtual void fileFound(const std::string& dosName, long size) = 0;
};
void setFileTap(FileTap* tap);  // null: none
void closeAllFiles();           // machine shutdown: every open stream is committed and closed

}  // namespace pc
