# Build helpers shared by every folder of the tree.

set_property(GLOBAL PROPERTY ZV_MODULES "")
set_property(GLOBAL PROPERTY ZV_LOCAL_SERVERS "")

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

# zv_add_local_server(<target>): a program that registers itself with -RegServer.
function(zv_add_local_server target)
  set_property(GLOBAL APPEND PROPERTY ZV_LOCAL_SERVERS ${target})
endfunction()

# zv_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [QT] [QTMAIN] [WEB] [TIMEOUT s])
# A GoogleTest (or Qt Test) program, run by CTest with a private home so that
# no test ever touches the user's own hives or state. QTMAIN (implies QT): the
# program's main is the shared one of platform/testsupport (one QApplication,
# the browser set up to run headless).
function(zv_add_test name)
  cmake_parse_arguments(A "QT;QTMAIN" "TIMEOUT" "SOURCES;LIBS;LABELS;DEPENDS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZV_TEST_BIN}")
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
    set_source_files_properties("${CMAKE_SOURCE_DIR}/platform/testsupport/sanitizer/options.cpp"
                                TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  # Browser tests load the web transport at start, as the IDE does (platform/scriptbridge).
  if("web" IN_LIST A_LABELS AND COMMAND zv_link_web_transport)
    zv_link_web_transport(${name})
  endif()
  if(NOT A_LABELS)
    set(A_LABELS unit)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  # Unix socket paths are limited to 108 bytes: keep the runtime folder short.
  string(MD5 _tree "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${_tree}" 0 8 _tree)
  set(rundir "/tmp/zvt-${_tree}-${name}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${A_LABELS}"
    TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "ZV_ROOT=${ZV_ROOT};ZV_TEST_LOGGER_MODULE=$<TARGET_FILE:ZVTestLogger>;ZV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZV_TEST_HOME=${home};HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_STATE_HOME=${home}/state;XDG_RUNTIME_DIR=${rundir};XDG_CACHE_HOME=${home}/cache;QT_QPA_PLATFORM=offscreen;${A_ENV}")
  file(MAKE_DIRECTORY "${home}")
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
# fresh clone elsewhere). When a test of the same name exists, its environment
# gets the values; tests that link a library using this get them with ENV.
function(zv_test_paths target)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    target_compile_definitions(${target} PRIVATE "${name}=::zv::test::envPath(\"${name}\")")
    if(TEST ${target})
      set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT "${name}=${value}")
    endif()
  endwhile()
endfunction()

# zv_test_without_leak_check(<test>...): in a sanitizer build, the programs that run
# the whole frame on a real X display keep the memory checks but not the leak check:
# the desktop libraries beneath them keep small cycles until exit, allocated where the
# leak checker can name no module.
function(zv_test_without_leak_check)
  if(ZV_SANITIZE)
    foreach(t IN LISTS ARGN)
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
    endforeach()
  endif()
endfunction()
