// Where a bundle's two files lie: the bundle file and, beside it, its offset file, both in
// the tiles folder under the bundle's name.
#pragma once

#include <string>

#include "editor_state.h"

// "tiles/" + bundle name + ".zelk".
std::string bundle_path(const Editor& ed);
// "tiles/" + bundle name + ".ofst".
std::string offset_file_path(const Editor& ed);
