// The error table and the pending error of the current step.
#include "errors.h"

namespace {

struct ErrorEntry {
  int number;
  const char* message;
};

// Each number appears once, so the lookup's first match is the only one.
constexpr ErrorEntry error_table[] = {
    {error_overflow, "Overflow"},
    {error_subscript_out_of_range, "Subscript out of range"},
    {error_bad_file_name_or_number, "Bad file name or number"},
    {error_file_not_found, "File not found"},
    {error_bad_file_mode, "Bad file mode"},
    {error_input_past_end_of_file, "Input past end of file"},
    {error_device_unavailable, "Device unavailable"},
    {error_permission_denied, "Permission denied"},
    {error_advanced_feature_unavailable, "Advanced feature unavailable"},
    {error_path_file_access, "Path/File access error"},
    {error_path_not_found, "Path not found"},
    {error_invalid_handle, "Invalid handle"},
};

}  // namespace

// A linear search of the table; a number it does not hold, such as 5, gives the empty message.
const char* error_message(int number) {
  for (const ErrorEntry& entry : error_table)
    if (entry.number == number) return entry.message;
  return "";
}

void raise_error(int number) {
  // The first error of a step wins: raising 53 and then 70 leaves 53 pending until
  // clear_pending_error sets it back to 0.
  if (PendingError::number_ == 0) PendingError::number_ = number;
}

void clear_pending_error() { PendingError::number_ = 0; }
