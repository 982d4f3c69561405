// The data file list "filename.$$$": one 23-byte line (12-character name
// field, "%9ld" size, CR LF) for each data file of the build in the working
// directory. The View and Delete Files menus page through it and the upload
// sends it to the PC as the catalogue.
#pragma once
#include "platform/machine/files.h"

constexpr const char* kListFile = "filename.$$$";
constexpr int kListLine = 23;                // bytes of one line on disk
constexpr int kListEntry = 21;               // its text: the name field and the size
constexpr int kNameField = 12;               // the name field, blank-padded
constexpr long kLargestListed = 999999999L;  // sizes that fit the 9-digit field

// The search pattern of the build's data files ("*.R57").
const char* dataFilePattern();

// Writes the list of the files matching pattern (ext 0: names without their
// extension) and returns how many it lists; 0 after a message box when there
// is none or the list cannot be written.
int create_filename(const char* pattern, int ext);

// Line k (from 1) of the open list file, its 21 characters and a terminator
// into entry. False (entry empty) when there is no whole line there.
bool readListLine(pc::FILE* list, long k, char (&entry)[kListEntry + 1]);

// The file name of a list entry: the name field cut at its first blank.
void entryFileName(const char* entry, char (&name)[kNameField + 1]);
// The size of a list entry; -1 when its size field holds no number.
long entrySize(const char* entry);
