// Viewing, deleting and uploading data files.
#pragma once

// Lists the data files and sends those the PC asks for over the meter port.
// 1 when the operator ends the requests with Esc; 0 on every other way out.
int upload_files();
// The View Files (what 0) or Delete Files (what 1) menu. 1 when the operator
// leaves with F2; 0 when there is no data file (at entry or after the last
// was deleted).
int viewdeletefiles(int what);
// Shows one data file, reading by reading; name is the 12-character name
// field of the file list.
void viewfile(const char* name);
