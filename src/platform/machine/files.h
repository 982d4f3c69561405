// Files of the field computer. Names are DOS names, looked up in the working
// directory without regard to case; a blank before the dot is dropped on disk.
// Streams opened without "b" in their mode are DOS text files: every "\n"
// written becomes CR LF, and CR LF or LF are both accepted on reading.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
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
long long diskBudget();
// Makes every write fail as if the medium had gone, while free space looks fine.
void setWritesFail(bool fail);
void closeAllFiles();  // machine shutdown: every open stream is committed and closed

}  // namespace pc
