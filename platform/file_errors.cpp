// The error numbers of refused file operations.
#include "file_errors.h"

#include <cerrno>

#include "errors.h"
#include "file_names.h"

int open_error(int err, const std::string& path) {
  switch (err) {
    // A missing name splits two ways: a folder that is missing or is not a folder gives 76, and a
    // missing file in an existing folder gives 53.
    case ENOENT: return folder_is_missing(path) ? error_path_not_found : error_file_not_found;
    case ENOTDIR: return error_path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return error_permission_denied;
    case ENXIO:
    case ENODEV: return error_device_unavailable;
    case ENOSPC:
    case EDQUOT: return error_path_file_access;
    case ENOLCK: return error_advanced_feature_unavailable;
    default: return error_file_not_found;
  }
}

int transfer_error(int err) {
  // EISDIR counts as refused access along with EACCES and EPERM, and every other errno, listed
  // anywhere or not, falls to 75.
  return err == EACCES || err == EPERM || err == EISDIR ? error_permission_denied
                                                        : error_path_file_access;
}
