# cmake -DSUITES=<file written by zv_write_test_suites> -P CheckSuites.cmake
#
# CTest runs a GoogleTest program one suite at a time (zv_add_test), and learns
# the suites by reading the sources for TEST, TEST_F, TEST_P and TYPED_TEST: a
# suite made some other way (a macro of our own, a suite named by a template)
# would never run. This asks every program for the tests it holds
# (--gtest_list_tests) and fails naming each suite that no CTest test runs.
# A listed name is plain ("Suite"), parameterised ("Prefix/Suite") or typed
# ("Suite/0", "Prefix/Suite/0"); the CTest test of suite S runs the names that
# are S, start with "S/", end with "/S" or hold "/S/", so a listed name is
# covered when one of its parts is a registered suite.

cmake_minimum_required(VERSION 3.25)

if(NOT SUITES OR NOT EXISTS "${SUITES}")
  message(FATAL_ERROR "CheckSuites.cmake: set SUITES to the file zv_write_test_suites wrote")
endif()
include("${SUITES}")

set(missing "")
set(failed "")
set(checked 0)
foreach(p IN LISTS ZV_TEST_PROGRAMS)
  # A program CTest runs whole (Qt Test) runs every test it has.
  if(ZV_TEST_${p}_WHOLE)
    continue()
  endif()
  set(registered "${ZV_TEST_${p}_SUITES}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${ZV_TEST_${p}_ENV} "${ZV_TEST_${p}_FILE}" --gtest_list_tests
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    list(APPEND failed "  ${p}: --gtest_list_tests ended with ${rc}: ${err}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  # Suites stand at the start of a line, ending with a dot (a typed suite adds
  # "  # TypeParam = ..."); their tests follow, indented.
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Za-z0-9_/]+)\\.( |$)")
      continue()
    endif()
    set(listed "${CMAKE_MATCH_1}")
    string(REPLACE "/" ";" parts "${listed}")
    set(covered OFF)
    foreach(part IN LISTS parts)
      if(part IN_LIST registered)
        set(covered ON)
        break()
      endif()
    endforeach()
    if(NOT covered)
      list(APPEND missing "  ${p}: ${listed}")
    endif()
  endforeach()
endforeach()

set(report "")
if(failed)
  list(JOIN failed "\n" text)
  string(APPEND report "Test programs that could not list their tests:\n${text}\n")
endif()
if(missing)
  list(JOIN missing "\n" text)
  string(APPEND report "Suites that no CTest test runs (define them with TEST, TEST_F, TEST_P or TYPED_TEST, "
                       "or give zv_add_test the source that defines them):\n${text}\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "every suite of ${checked} test programs is a CTest test")
