// Viewing, deleting and uploading data files.
#pragma once

void upload_files();
void viewdeletefiles(int del);  // 0 View Files, 1 Delete Files
