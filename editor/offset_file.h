// Where a bundle's offset file lies: beside its bundle file in the tiles folder.
#pragma once

#include <string>

#include "editor_state.h"

// "tiles/" + bundle name + ".ofst".
std::string offset_file_path(const Editor& ed);
