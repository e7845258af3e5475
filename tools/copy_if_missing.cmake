# Copies the file `source` to `destination` only where no file stands there yet, so that a
# sample bundle saved in the build folder is never written over by a later build.
# Run as: cmake -D source=... -D destination=... -P copy_if_missing.cmake
if(NOT EXISTS "${destination}")
  get_filename_component(folder "${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${source}" "${destination}")
endif()
