# Build helpers shared by every folder of the tree.

set_property(GLOBAL PROPERTY ZV_MODULES "")
set_property(GLOBAL PROPERTY ZV_LOCAL_SERVERS "")
set_property(GLOBAL PROPERTY ZV_TEST_PROGRAMS "")

# zv_add_module(<Name> SOURCES ... [LIBS ...] [QT])
# An in-process server: lib<Name>.so in the installation root, registered after the build.
function(zv_add_module name)
  cmake_parse_arguments(A "QT;NOREGISTER" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name} PREFIX "lib"
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE zvplatform ${A_LIBS})
  if(A_QT)
    target_link_libraries(${name} PRIVATE zvplatformqt)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT A_NOREGISTER)
    set_property(GLOBAL APPEND PROPERTY ZV_MODULES ${name})
  endif()
endfunction()

# zv_stamp_version(<target>...): the product version as the binary's version stamp, where
# the log window's header and anyone else read it.
function(zv_stamp_version)
  foreach(target IN LISTS ARGN)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/versionstamp.cpp")
    set_source_files_properties("${PROJECT_SOURCE_DIR}/cmake/versionstamp.cpp" TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_DEFINITIONS "ZV_PRODUCT_VERSION=\"${PROJECT_VERSION}\"")
  endforeach()
endfunction()

# zv_add_local_server(<target>): a program that registers itself with -RegServer.
function(zv_add_local_server target)
  set_property(GLOBAL APPEND PROPERTY ZV_LOCAL_SERVERS ${target})
endfunction()

# zv_add_test(<program> SOURCES ... [LIBS ...] [LABELS ...] [QT] [QTMAIN] [TIMEOUT s]
#             [DEPENDS ...] [ENV VAR=value ...])
# A GoogleTest (or Qt Test) program, run by CTest with a private home so that
# no test ever touches the user's own hives or state. QTMAIN (implies QT): the
# program's main is the shared one of platform/testsupport (one QApplication,
# the browser set up to run headless).
# CTest runs every test suite of the program as a test of its own,
# "<program>.<Suite>" (its own process, so suites never share state), with the
# LABELS and TIMEOUT given for the sources that hold it; a program without
# GoogleTest suites (Qt Test) is one test named after the program.
# One program holds the tests of one deliverable and one kind of environment;
# zv_test_sources() adds sources whose suites carry other labels, also from
# other folders (the platform's folders fill platform_tests). The check
# zv_suites_registered_test fails when a suite of a program is no CTest test.
function(zv_add_test name)
  cmake_parse_arguments(A "QT;QTMAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;DEPENDS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZV_TEST_BIN}")
  set_property(GLOBAL APPEND PROPERTY ZV_TEST_PROGRAMS ${name})
  if(A_QTMAIN)
    set(A_QT ON)
    target_link_libraries(${name} PRIVATE zvtestmain_qt)
  endif()
  target_link_libraries(${name} PRIVATE zvplatform zvtestsupport ${A_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  if(A_QT)
    target_link_libraries(${name} PRIVATE zvplatformqt Qt6::Test Qt6::Widgets)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/..)
  if(ZV_SANITIZE)
    target_sources(${name} PRIVATE "${CMAKE_SOURCE_DIR}/platform/testsupport/sanitizer/options.cpp")
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  # Unix socket paths are limited to 108 bytes: keep the runtime folder short.
  string(MD5 _tree "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${_tree}" 0 8 _tree)
  set(rundir "/tmp/zvt-${_tree}-${name}")
  set_target_properties(${name} PROPERTIES
    ZV_TEST_ENV "ZV_ROOT=${ZV_ROOT};ZV_TEST_LOGGER_MODULE=$<TARGET_FILE:ZVTestLogger>;ZV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZV_TEST_HOME=${home};HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_STATE_HOME=${home}/state;XDG_RUNTIME_DIR=${rundir};XDG_CACHE_HOME=${home}/cache;QT_QPA_PLATFORM=offscreen;${A_ENV}"
    ZV_TESTS "")
  file(MAKE_DIRECTORY "${home}")
  _zv_add_suites(${name} "${A_SOURCES}" "${A_LABELS}" "${A_TIMEOUT}")
  # Other folders may still add sources (zv_test_sources): whether the program
  # has suites is known once the whole tree is configured.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _zv_add_whole_test [[${name}]] [[${A_LABELS}]] [[${A_TIMEOUT}]])")
endfunction()

# A test program whose sources define no GoogleTest suite (Qt Test) is one test.
function(_zv_add_whole_test name labels timeout)
  get_target_property(tests ${name} ZV_TESTS)
  if(tests)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  _zv_test_properties(${name} "${name}" "${labels}" "${timeout}")
  set_target_properties(${name} PROPERTIES ZV_TESTS "${name}")
endfunction()

# zv_test_sources(<program> SOURCES ... [LABELS ...] [TIMEOUT s]): more sources
# of a test program whose suites run with other labels or another time limit
# (a unit program's suites that need a database server: LABELS db).
function(zv_test_sources name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LABELS" ${ARGN})
  target_sources(${name} PRIVATE ${A_SOURCES})
  _zv_add_suites(${name} "${A_SOURCES}" "${A_LABELS}" "${A_TIMEOUT}")
endfunction()

# zv_test_env(<program> VAR=value ...): environment for every test of the program
# (from any folder: the tests read the program's ZV_TEST_ENV when CTest's files
# are written).
function(zv_test_env name)
  set_property(TARGET ${name} APPEND PROPERTY ZV_TEST_ENV ${ARGN})
endfunction()

# The labels (unit unless given), time limit (300 s unless given, three times that in a sanitizer build) and
# environment (the program's, read when CTest's files are written) of tests of <program>.
function(_zv_test_properties name tests labels timeout)
  if(NOT labels)
    set(labels unit)
  endif()
  if(NOT timeout)
    set(timeout 300)
  endif()
  # A sanitizer build runs the same work about three times slower.
  if(ZV_SANITIZE)
    math(EXPR timeout "${timeout} * 3")
  endif()
  set_tests_properties(${tests} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
                       ENVIRONMENT "$<GENEX_EVAL:$<TARGET_PROPERTY:${name},ZV_TEST_ENV>>")
endfunction()

# The suites a source defines, in the order they appear (TEST, TEST_F, TEST_P,
# TYPED_TEST, TYPED_TEST_P).
function(_zv_suites_of src out)
  if(NOT IS_ABSOLUTE "${src}")
    set(src "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
  endif()
  set(found "")
  if(EXISTS "${src}")
    file(STRINGS "${src}" lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    foreach(l IN LISTS lines)
      if(l MATCHES "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
        list(APPEND found "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES found)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_zv_add_suites name sources labels timeout)
  get_target_property(tests ${name} ZV_TESTS)
  set(suites "")
  foreach(src IN LISTS sources)
    _zv_suites_of("${src}" s)
    list(APPEND suites ${s})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(added "")
  foreach(suite IN LISTS suites)
    set(t "${name}.${suite}")
    if(t IN_LIST tests)
      continue()
    endif()
    # Plain, parameterised (Prefix/Suite.Case/N) and typed (Suite/N.Case) names.
    add_test(NAME ${t} COMMAND ${name} "--gtest_filter=${suite}.*:${suite}/*:*/${suite}.*:*/${suite}/*")
    list(APPEND added ${t})
  endforeach()
  # Browser tests load the web transport at start, as the IDE does (platform/scriptbridge).
  if("web" IN_LIST labels AND COMMAND zv_link_web_transport)
    get_target_property(linked ${name} ZV_WEB_TRANSPORT)
    if(NOT linked)
      zv_link_web_transport(${name})
      set_target_properties(${name} PROPERTIES ZV_WEB_TRANSPORT ON)
    endif()
  endif()
  if(added)
    _zv_test_properties(${name} "${added}" "${labels}" "${timeout}")
  endif()
  # CTest may run two suites of one program side by side: each gets a home and a
  # runtime folder of its own (local servers, hives and state never shared), as
  # each program had when it ran whole.
  list(LENGTH tests index)
  string(MD5 _tree "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${_tree}" 0 8 _tree)
  foreach(t IN LISTS added)
    string(REPLACE "${name}." "" suite "${t}")
    set(home "${CMAKE_BINARY_DIR}/test-home/${name}/${suite}")
    # Unix socket paths are limited to 108 bytes: keep the runtime folder short.
    set(rundir "/tmp/zvt-${_tree}-${name}-${index}")
    math(EXPR index "${index} + 1")
    file(MAKE_DIRECTORY "${home}")
    set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT
                 "ZV_TEST_HOME=${home}" "HOME=${home}" "XDG_CONFIG_HOME=${home}/config"
                 "XDG_STATE_HOME=${home}/state" "XDG_RUNTIME_DIR=${rundir}" "XDG_CACHE_HOME=${home}/cache")
  endforeach()
  list(APPEND tests ${added})
  set_target_properties(${name} PROPERTIES ZV_TESTS "${tests}")
endfunction()

# zv_write_test_suites(<file>): writes, at generation, a CMake script that names
# every test program of zv_add_test (ZV_TEST_PROGRAMS), and for each its file
# (ZV_TEST_<program>_FILE), environment (_ENV) and the suites CTest runs
# (_SUITES; _WHOLE when it has none and CTest runs it as one test), for the check that
# no suite is left out (cmake/CheckSuites.cmake). Call it once every program exists.
function(zv_write_test_suites file)
  get_property(programs GLOBAL PROPERTY ZV_TEST_PROGRAMS)
  set(text "set(ZV_TEST_PROGRAMS [==[${programs}]==])\n")
  foreach(p IN LISTS programs)
    get_target_property(tests ${p} ZV_TESTS)
    get_target_property(env ${p} ZV_TEST_ENV)
    set(suites "")
    foreach(t IN LISTS tests)
      if(NOT t STREQUAL p)
        string(LENGTH "${p}." n)
        string(SUBSTRING "${t}" ${n} -1 suite)
        list(APPEND suites "${suite}")
      endif()
    endforeach()
    # No suite: CTest runs the program whole (Qt Test).
    set(whole OFF)
    if(NOT suites)
      set(whole ON)
    endif()
    string(APPEND text "set(ZV_TEST_${p}_FILE [==[$<TARGET_FILE:${p}>]==])\n"
                       "set(ZV_TEST_${p}_ENV [==[${env}]==])\n"
                       "set(ZV_TEST_${p}_SUITES [==[${suites}]==])\n"
                       "set(ZV_TEST_${p}_WHOLE ${whole})\n")
  endforeach()
  file(GENERATE OUTPUT "${file}" CONTENT "${text}")
endfunction()

# Registers every module and local server into root/registry/machine.reg after they are built.
function(zv_register_all)
  get_property(mods GLOBAL PROPERTY ZV_MODULES)
  get_property(servers GLOBAL PROPERTY ZV_LOCAL_SERVERS)
  set(stamp "${CMAKE_BINARY_DIR}/registered.stamp")
  set(cmds COMMAND "${CMAKE_COMMAND}" -E rm -f "${ZV_ROOT}/registry/machine.reg"
           COMMAND "${CMAKE_COMMAND}" -E env "ZV_MACHINE_HIVE=${ZV_ROOT}/registry/machine.reg" $<TARGET_FILE:zvregsvr> --all "${ZV_ROOT}")
  foreach(s IN LISTS servers)
    list(APPEND cmds COMMAND "${CMAKE_COMMAND}" -E env "ZV_MACHINE_HIVE=${ZV_ROOT}/registry/machine.reg" $<TARGET_FILE:${s}> -RegServer)
  endforeach()
  add_custom_command(OUTPUT "${stamp}"
    ${cmds}
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS zvregsvr ${mods} ${servers}
    COMMENT "Registering servers into root/registry/machine.reg"
    VERBATIM)
  add_custom_target(zv_register ALL DEPENDS "${stamp}")
endfunction()

# zv_enable_automoc(<dir>): turns AUTOMOC on for every target under <dir> whose
# sources (or the headers beside them) declare a Qt meta-object; the others skip
# moc entirely. Targets that set AUTOMOC themselves keep their setting.
function(zv_enable_automoc dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(explicit ${t} AUTOMOC)
    if(explicit STREQUAL "OFF" OR explicit STREQUAL "ON")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    get_target_property(srcdir ${t} SOURCE_DIR)
    set(needs OFF)
    foreach(s IN LISTS srcs)
      if(s MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${s}")
        set(s "${srcdir}/${s}")
      endif()
      get_filename_component(stem "${s}" NAME_WE)
      get_filename_component(sdir "${s}" DIRECTORY)
      foreach(f "${s}" "${sdir}/${stem}.h" "${sdir}/${stem}_p.h")
        if(EXISTS "${f}" AND NOT IS_DIRECTORY "${f}")
          file(STRINGS "${f}" hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
          if(hits)
            set(needs ON)
            break()
          endif()
        endif()
      endforeach()
      if(needs)
        break()
      endif()
    endforeach()
    set_target_properties(${t} PROPERTIES AUTOMOC ${needs})
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    zv_enable_automoc("${d}")
  endforeach()
endfunction()

# zv_test_paths(<target> NAME path [NAME path ...]): the target's code reads NAME
# as a path (a C string) that the test's environment gives at run time, so that no
# absolute path of this checkout is compiled in (the compiler cache then serves a
# fresh clone elsewhere). When the target is a test program (zv_add_test), its
# tests' environment gets the values; tests that link a library using this get
# them with ENV.
function(zv_test_paths target)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    target_compile_definitions(${target} PRIVATE "${name}=::zv::test::envPath(\"${name}\")")
    get_target_property(env ${target} ZV_TEST_ENV)
    if(env)
      zv_test_env(${target} "${name}=${value}")
    endif()
  endwhile()
endfunction()

# zv_test_without_leak_check(<program>...): in a sanitizer build, the programs that run
# the whole frame on a real X display keep the memory checks but not the leak check:
# the desktop libraries beneath them keep small cycles until exit, allocated where the
# leak checker can name no module.
function(zv_test_without_leak_check)
  if(ZV_SANITIZE)
    foreach(t IN LISTS ARGN)
      zv_test_env(${t} "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
    endforeach()
  endif()
endfunction()

# zv_suites_without_leak_check(<program> <source>...): the same for the suites of those sources
# of a program, read from the sources, so that a suite split off from another keeps the rule.
function(zv_suites_without_leak_check program)
  if(ZV_SANITIZE)
    foreach(src IN LISTS ARGN)
      _zv_suites_of("${src}" suites)
      foreach(suite IN LISTS suites)
        if(TEST ${program}.${suite})
          set_property(TEST ${program}.${suite} APPEND PROPERTY ENVIRONMENT
                       "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
        endif()
      endforeach()
    endforeach()
  endif()
endfunction()

# zv_add_component(<Module>
#     [CORE_SOURCES ... [CORE <target>] [CORE_KIND OBJECT|STATIC] [CORE_LIBS ...]]
#     [SOURCES ...] [LIBS ...] [QT] [NOREGISTER] [NOMODULE])
# One deliverable in one call: its core (the component's code as a library that
# the module and the tests share, <Module>Core unless CORE names it; OBJECT
# unless CORE_KIND says STATIC; zvplatform and CORE_LIBS public, its folder on
# the include path, hidden visibility), its module lib<Module>.so from SOURCES
# (registered after the build unless NOREGISTER; none with NOMODULE, for a
# deliverable that is a program) and its tests/ folder. What the deliverable
# links is checked once the whole tree is configured (zv_check_component_links).
function(zv_add_component name)
  cmake_parse_arguments(A "QT;NOREGISTER;NOMODULE" "CORE;CORE_KIND" "CORE_SOURCES;CORE_LIBS;SOURCES;LIBS" ${ARGN})
  set(core_libs "")
  if(A_CORE_SOURCES)
    if(NOT A_CORE)
      set(A_CORE ${name}Core)
    endif()
    if(NOT A_CORE_KIND)
      set(A_CORE_KIND OBJECT)
    endif()
    add_library(${A_CORE} ${A_CORE_KIND} ${A_CORE_SOURCES})
    set_target_properties(${A_CORE} PROPERTIES POSITION_INDEPENDENT_CODE ON
                          CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${A_CORE} PUBLIC zvplatform ${A_CORE_LIBS})
    target_include_directories(${A_CORE} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    set(core_libs ${A_CORE})
  endif()
  if(NOT A_NOMODULE)
    set(flags "")
    if(A_QT)
      list(APPEND flags QT)
    endif()
    if(A_NOREGISTER)
      list(APPEND flags NOREGISTER)
    endif()
    zv_add_module(${name} ${flags} SOURCES ${A_SOURCES} LIBS ${core_libs} ${A_LIBS})
  endif()
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt")
    add_subdirectory(tests)
  endif()
endfunction()

# The deliverable a folder belongs to: its first path element below the source
# folder (standins/<name> for the stand-ins); platform/, common/ and the root's
# tests/, bench/ and fuzz/ are not deliverables.
function(_zv_owner_of dir out)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${dir}")
  string(REPLACE "/" ";" parts "${rel}")
  list(GET parts 0 first)
  set(owner "${first}")
  if(first STREQUAL "standins")
    list(LENGTH parts n)
    if(n GREATER 1)
      list(GET parts 1 second)
      set(owner "standins/${second}")
    endif()
  endif()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

function(_zv_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    _zv_collect_targets("${d}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# zv_check_component_links(): a deliverable's targets link the platform's and
# their own, never another deliverable's; its tests may also link the stand-ins
# (the engine, the views and the host that tests drive), as may the root's
# cross-deliverable tests, benchmarks and fuzz targets, which may link anything.
function(zv_check_component_links)
  _zv_collect_targets("${CMAKE_SOURCE_DIR}" all)
  set(owners "")
  foreach(t IN LISTS all)
    get_target_property(dir ${t} SOURCE_DIR)
    _zv_owner_of("${dir}" o)
    set(_owner_${t} "${o}")
  endforeach()
  set(free platform common tests bench fuzz cmake)
  set(errors "")
  foreach(t IN LISTS all)
    set(o "${_owner_${t}}")
    if(o IN_LIST free)
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    set(is_test OFF)
    if(dir MATCHES "/tests(/|$)")
      set(is_test ON)
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs ilibs)
      if(NOT l OR NOT TARGET "${l}" OR NOT DEFINED _owner_${l})
        continue()
      endif()
      set(lo "${_owner_${l}}")
      if(lo STREQUAL o OR lo IN_LIST free)
        continue()
      endif()
      if(is_test AND lo MATCHES "^standins/")
        continue()
      endif()
      list(APPEND errors "  ${t} (${o}) links ${l} (${lo})")
    endforeach()
  endforeach()
  if(errors)
    list(JOIN errors "\n" text)
    message(FATAL_ERROR "A deliverable links another deliverable's targets:\n${text}")
  endif()
endfunction()
