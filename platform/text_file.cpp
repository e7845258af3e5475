// Placeholder until the file layer lands: nothing is ever open.
#include "text_file.h"

void close_all_files() {}

bool file_is_open() { return false; }
