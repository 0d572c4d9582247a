# cmake -DSOURCE_DIR=<checkout> -DCLANG_FORMAT=<program> -P CheckFormat.cmake
#
# Fails naming every .h/.cpp file of the tree that clang-format would change
# (.clang-format at the root says how code is written). The files are the ones
# git tracks when the source folder is a git checkout, else every .h/.cpp below
# it; build folders are skipped either way.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT CLANG_FORMAT)
  message(FATAL_ERROR "CheckFormat.cmake: set SOURCE_DIR and CLANG_FORMAT")
endif()

set(files "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" -c core.quotepath=off ls-files -- "*.h" "*.cpp"
                  OUTPUT_VARIABLE listed RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0)
    string(REPLACE "\n" ";" files "${listed}")
  endif()
endif()
if(NOT files)
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
endif()
list(FILTER files EXCLUDE REGEX "^(build|\\.git)/")
list(FILTER files EXCLUDE REGEX "^$")
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "no source files found under ${SOURCE_DIR}")
endif()

# In batches, to keep command lines short.
set(differ "")
set(batch "")
set(n 0)
list(APPEND files "")  # flushes the last batch
foreach(f IN LISTS files)
  if(f)
    list(APPEND batch "${f}")
    math(EXPR n "${n} + 1")
  endif()
  if(batch AND (n EQUAL 100 OR NOT f))
    execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${batch}
                    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      # "<file>:<line>:<column>: error: code should be clang-formatted [-Wclang-format-violations]"
      string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" hits "${err}")
      if(NOT hits)
        message(FATAL_ERROR "${CLANG_FORMAT} failed (${rc}):\n${err}")
      endif()
      foreach(h IN LISTS hits)
        string(REGEX REPLACE ":[0-9]+:[0-9]+: error: code should be clang-formatted$" "" path "${h}")
        list(APPEND differ "${path}")
      endforeach()
    endif()
    set(batch "")
    set(n 0)
  endif()
endforeach()

if(differ)
  list(REMOVE_DUPLICATES differ)
  list(LENGTH differ bad)
  list(JOIN differ "\n  " text)
  message(FATAL_ERROR "${bad} of ${count} files are not formatted as .clang-format says "
                      "(clang-format -i <file> formats one):\n  ${text}")
endif()
message(STATUS "${count} files formatted as .clang-format says")
