/*
 * Defines a call that returns at once and leaves all shared state unchanged.
 */
#include "datafile/create_file.h"

void setfilename() {}
