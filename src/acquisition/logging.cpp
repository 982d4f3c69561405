#include "acquisition/logging.h"

void logging(int) {}
