# cmake -DSOURCE_DIR=<checkout> -P CheckIncludes.cmake
#
# Fails when a deliverable includes another deliverable's header, or the
# platform or common/ includes a deliverable's. A deliverable
# (a top-level folder, or a folder of standins/) may include common/, platform/
# and its own folder; the cross-deliverable tests of tests/ may also use the
# deliverables' test fixtures; only tests (files under a folder named tests or ending in
# "tests") may include platform/testsupport. Benchmarks (bench/) and fuzz targets (fuzz/) exercise the
# deliverables' own code and are not checked. A quoted include is
# looked up beside the including file, then from the checkout's root, then by
# its name anywhere in the tree (for folders a target adds to its include path).

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckIncludes.cmake: set SOURCE_DIR")
endif()

# Includes allowed to cross a deliverable's border, each with a comment saying
# why and until when: "<including file>|<included file as resolved>". None today.
set(known_exceptions)

# Folders that hold no deliverable's sources.
set(skipped build cmake scripts docs examples components .git)

file(GLOB tops RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(files "")
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY "${SOURCE_DIR}/${top}" OR top IN_LIST skipped OR top MATCHES "^\\.")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*.h" "${SOURCE_DIR}/${top}/*.cpp"
       "${SOURCE_DIR}/${top}/*.in")
  list(APPEND files ${found})
endforeach()

# Every file by its name, for includes found through a target's include path.
foreach(f IN LISTS files)
  get_filename_component(name "${f}" NAME)
  list(APPEND "by_name_${name}" "${f}")
endforeach()

function(owner_of path out)
  if(path MATCHES "^standins/([^/]+)/")
    set(${out} "standins/${CMAKE_MATCH_1}" PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(failures "")
set(used_exceptions "")
foreach(f IN LISTS files)
  owner_of("${f}" own)
  if(own STREQUAL "" OR own STREQUAL "bench" OR own STREQUAL "fuzz")
    continue()
  endif()
  set(is_test OFF)
  if(f MATCHES "(^|/)[^/]*tests/" OR f MATCHES "^platform/testsupport/")
    set(is_test ON)
  endif()
  get_filename_component(dir "${f}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" inc "${line}")
    set(target "")
    if(EXISTS "${SOURCE_DIR}/${dir}/${inc}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${dir}/${inc}")
      get_filename_component(target "${SOURCE_DIR}/${dir}/${inc}" ABSOLUTE)
      file(RELATIVE_PATH target "${SOURCE_DIR}" "${target}")
    elseif(EXISTS "${SOURCE_DIR}/${inc}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${inc}")
      set(target "${inc}")
    else()
      # Found through an include path: the own folder's file if there is one.
      get_filename_component(name "${inc}" NAME)
      set(candidates "")
      foreach(c IN LISTS "by_name_${name}")
        string(LENGTH "${c}" clen)
        string(LENGTH "${inc}" ilen)
        if(clen LESS ilen)
          continue()
        endif()
        math(EXPR start "${clen} - ${ilen}")
        string(SUBSTRING "${c}" ${start} -1 tail)
        if(tail STREQUAL inc)
          list(APPEND candidates "${c}")
        endif()
      endforeach()
      foreach(c IN LISTS candidates)
        owner_of("${c}" cown)
        if(cown STREQUAL own OR cown STREQUAL "common" OR cown STREQUAL "platform")
          set(target "${c}")
          break()
        endif()
      endforeach()
      if(target STREQUAL "" AND candidates)
        list(GET candidates 0 target)
      endif()
    endif()
    if(target STREQUAL "")
      continue()  # a generated file or a library's own header
    endif()
    owner_of("${target}" to)
    set(bad OFF)
    if(to STREQUAL "platform")
      if(target MATCHES "^platform/testsupport/" AND NOT is_test)
        set(bad ON)
        set(to "the tests (test support)")
      endif()
    elseif(own STREQUAL "tests" AND target MATCHES "(^|/)[^/]*tests/")
      # Tests that cross deliverables (tests/ at the root) use their test fixtures.
    elseif(is_test AND to MATCHES "^standins/" AND NOT target MATCHES "(^|/)[^/]*tests/")
      # A deliverable's tests drive the stand-ins (the engine, the views, the add-in's host) as
      # the program would; the stand-ins' own test fixtures stay theirs.
    elseif(NOT to STREQUAL "common" AND NOT to STREQUAL own)
      set(bad ON)
    endif()
    if(bad)
      if("${f}|${target}" IN_LIST known_exceptions)
        list(APPEND used_exceptions "${f}|${target}")
      else()
        list(APPEND failures "${f}: #include \"${inc}\" (${target}) belongs to ${to}")
      endif()
    endif()
  endforeach()
endforeach()

# An exception that no longer happens should leave the list.
foreach(e IN LISTS known_exceptions)
  if(NOT e IN_LIST used_exceptions)
    message(WARNING "Known exception no longer needed, remove it from CheckIncludes.cmake: ${e}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes across deliverables:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "Includes checked in ${count} files")
