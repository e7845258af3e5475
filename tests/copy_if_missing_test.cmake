# The copy of a sample bundle into the build folder: a bundle saved there is never written
# over, and a missing one is copied. Run as: cmake -D script=... -D folder=... -P this file.
file(REMOVE_RECURSE "${folder}")
file(WRITE "${folder}/original.zelk" "TILEDATA_START 0,0,0,0,1,1 stone")
file(WRITE "${folder}/tiles/saved.zelk" "saved by the user")

function(copy destination)
  execute_process(COMMAND ${CMAKE_COMMAND} -D source=${folder}/original.zelk
                  -D destination=${folder}/${destination} -P ${script} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the copy of ${destination} failed")
  endif()
endfunction()

function(expect_contents file expected)
  file(READ "${folder}/${file}" contents)
  if(NOT contents STREQUAL expected)
    message(FATAL_ERROR "${file} holds \"${contents}\", expected \"${expected}\"")
  endif()
endfunction()

copy(tiles/saved.zelk)
expect_contents(tiles/saved.zelk "saved by the user")
copy(tiles/new/missing.zelk)
expect_contents(tiles/new/missing.zelk "TILEDATA_START 0,0,0,0,1,1 stone")
file(REMOVE_RECURSE "${folder}")
