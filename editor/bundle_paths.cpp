// The paths of a bundle's files and of the tiles' pictures, built from the names exactly as
// they are held.
#include "bundle_paths.h"

std::string bundle_path(const Editor& ed) {
  return tiles_folder + "/" + ed.bundle_name + bundle_extension;
}

std::string offset_file_path(const Editor& ed) { return tiles_folder + "/" + ed.bundle_name + ".ofst"; }

std::string tile_picture_path(const std::string& tile_name) {
  return tiles_folder + "/" + tile_name + ".png";
}
