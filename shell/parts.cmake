# The shell's parts that the frame plugs in: command routing, interface texts,
# the Language and Recent Projects menus, the toolbar widgets, the update
# check and help. One static library, zvsparts, linked into zvs; included
# from this folder's CMakeLists.txt.

if(NOT TARGET PkgConfig::LIBCURL)
  pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
endif()

set(_zvs_parts "${CMAKE_CURRENT_LIST_DIR}")

add_library(zvsparts STATIC
  ${_zvs_parts}/commands/blockformatnames.cpp
  ${_zvs_parts}/commands/commandrouter.cpp
  ${_zvs_parts}/commands/commandtable.cpp
  ${_zvs_parts}/commands/viewcalls.cpp
  ${_zvs_parts}/texts/interfacetexts.cpp
  ${_zvs_parts}/texts/languagemenu.cpp
  ${_zvs_parts}/texts/menutexts.cpp
  ${_zvs_parts}/texts/recentprojects.cpp
  ${_zvs_parts}/texts/textkeys.cpp
  ${_zvs_parts}/widgets/boxkeyfilter.h
  ${_zvs_parts}/widgets/boxkeyfilter.cpp
  ${_zvs_parts}/widgets/buttonmap.cpp
  ${_zvs_parts}/widgets/colorvalue.cpp
  ${_zvs_parts}/widgets/colorweel.h
  ${_zvs_parts}/widgets/colorweel.cpp
  ${_zvs_parts}/widgets/colorwheelgeometry.cpp
  ${_zvs_parts}/widgets/combobutton.h
  ${_zvs_parts}/widgets/combobutton.cpp
  ${_zvs_parts}/widgets/editbutton.h
  ${_zvs_parts}/widgets/editbutton.cpp
  ${_zvs_parts}/widgets/toolbarwidgets.h
  ${_zvs_parts}/widgets/toolbarwidgets.cpp
  ${_zvs_parts}/widgets/twopartbtn.h
  ${_zvs_parts}/widgets/twopartbtn.cpp
  ${_zvs_parts}/widgets/twopartmnubtn.h
  ${_zvs_parts}/widgets/twopartmnubtn.cpp
  ${_zvs_parts}/update/help.cpp
  ${_zvs_parts}/update/updatecheck.h
  ${_zvs_parts}/update/updatecheck.cpp
  ${_zvs_parts}/update/urlopener.cpp
  ${_zvs_parts}/update/versionfetcher.cpp
  ${_zvs_parts}/update/versioninfo.cpp)
set_target_properties(zvsparts PROPERTIES AUTOMOC ON)
target_link_libraries(zvsparts PUBLIC zvplatform zvplatformqt Qt6::Widgets PRIVATE PkgConfig::LIBCURL)
target_include_directories(zvsparts PUBLIC "${CMAKE_SOURCE_DIR}")
# The product version the update check compares, as "major,minor,patch,tweak".
set(_zvs_version "${ZorvaneStudio_VERSION_MAJOR},${ZorvaneStudio_VERSION_MINOR},${ZorvaneStudio_VERSION_PATCH},0")
if(ZorvaneStudio_VERSION_TWEAK)
  set(_zvs_version "${ZorvaneStudio_VERSION_MAJOR},${ZorvaneStudio_VERSION_MINOR},${ZorvaneStudio_VERSION_PATCH},${ZorvaneStudio_VERSION_TWEAK}")
endif()
set_source_files_properties(${_zvs_parts}/update/versioninfo.cpp PROPERTIES
  COMPILE_DEFINITIONS "ZV_PRODUCT_VERSION=\"${_zvs_version}\"")

# The help file beside the program (the program's name with ".html").
add_custom_command(OUTPUT "${ZV_ROOT}/zvs.html"
  COMMAND "${CMAKE_COMMAND}" -E copy "${_zvs_parts}/update/zvs.html" "${ZV_ROOT}/zvs.html"
  DEPENDS "${_zvs_parts}/update/zvs.html" VERBATIM)
add_custom_target(zvs_help ALL DEPENDS "${ZV_ROOT}/zvs.html")
add_dependencies(zvsparts zvs_help)

# The tests are included (not a subdirectory) so that this file can be included from anywhere.
if(EXISTS "${_zvs_parts}/partstests/CMakeLists.txt")
  include("${_zvs_parts}/partstests/CMakeLists.txt")
endif()
