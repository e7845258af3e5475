// Where the tool's files lie: the tiles folder beside the program, and in it a bundle's file,
// its offset file beside it under the bundle's name, and the tiles' pictures.
#pragma once

#include <string>

#include "editor_state.h"

// The tiles folder, relative to the program's folder (the current one).
inline const std::string tiles_folder = "tiles";
// The extension of a bundle file, which the bundle list looks for in the folder's names.
inline const std::string bundle_extension = ".zelk";

// "tiles/" + bundle name + ".zelk".
std::string bundle_path(const Editor& ed);
// "tiles/" + bundle name + ".ofst".
std::string offset_file_path(const Editor& ed);
// "tiles/" + tile name + ".png".
std::string tile_picture_path(const std::string& tile_name);
