// The numbered errors of the platform and the pending error of the current step: a failing
// operation records its error, and later operations of the same step do nothing until the
// step's end reports it (step_scheduler.h).
#pragma once

enum ErrorNumber : int {
  error_overflow = 6,
  error_subscript_out_of_range = 9,
  error_bad_file_name_or_number = 52,
  error_file_not_found = 53,
  error_bad_file_mode = 54,
  error_input_past_end_of_file = 62,
  error_device_unavailable = 68,
  error_permission_denied = 70,
  error_advanced_feature_unavailable = 73,
  error_path_file_access = 75,
  error_path_not_found = 76,
  error_invalid_handle = 258,
};

// The message shown for an error number ("" for a number the table does not hold).
const char* error_message(int number);

// Records an error unless one is already pending in this step (then it is dropped).
void raise_error(int number);
// Forgets the pending error: it has been reported, or a new run (or a test) starts clean.
void clear_pending_error();

// The pending error's number, 0 when none. Only the logic thread raises and reports errors;
// every operation looks at it, so it is read inline, and only the two calls above change it.
class PendingError {
 public:
  static int number() { return number_; }

 private:
  friend void raise_error(int number);
  friend void clear_pending_error();
  static inline int number_ = 0;
};

// True while the current step has recorded an error; operations then do nothing.
inline bool error_pending() { return PendingError::number() != 0; }
inline int pending_error() { return PendingError::number(); }
