// The file screens are not built yet: each returns at once.
#include "files/file_screens.h"

void upload_files() {}
void viewdeletefiles(int) {}
