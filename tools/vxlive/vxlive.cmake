# vxlive, the live map of the survey: the page's files built into the
# program, its server on libmicrohttpd, vxexport's walk and positions, PROJ
# for projected systems. No GDAL: a background picture is made by
# vxlive-background, which links it, beside the editions.
pkg_check_modules(MHD REQUIRED IMPORTED_TARGET libmicrohttpd)

set(VXLIVE_PAGE ${CMAKE_SOURCE_DIR}/tools/vxlive/page)
set(VXLIVE_ASSETS ${CMAKE_BINARY_DIR}/generated/vxlive_page.cpp)
file(GLOB VXLIVE_PAGE_FILES CONFIGURE_DEPENDS ${VXLIVE_PAGE}/*)
add_custom_command(OUTPUT ${VXLIVE_ASSETS}
  COMMAND ${CMAKE_COMMAND} -DPAGE=${VXLIVE_PAGE} -DOUT=${VXLIVE_ASSETS}
    -P ${CMAKE_SOURCE_DIR}/tools/vxlive/page_assets.cmake
  DEPENDS ${VXLIVE_PAGE_FILES} ${CMAKE_SOURCE_DIR}/tools/vxlive/page_assets.cmake
  COMMENT "Building the live map's page into vxlive")

file(GLOB VXLIVE_SOURCES CONFIGURE_DEPENDS tools/vxlive/*.cpp)
list(FILTER VXLIVE_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(vxlive_lib STATIC ${VXLIVE_SOURCES} ${VXLIVE_ASSETS} tools/vxexport/gis/projection.cpp)
target_include_directories(vxlive_lib PUBLIC tools/vxlive)
target_link_libraries(vxlive_lib PUBLIC vxexport_lib records core machine cmdline PkgConfig::MHD
  PkgConfig::PROJ Threads::Threads)
layer_check(vxlive_lib)
option_docs(vxlive live_options.h liveProgram vxlive_lib)
add_executable(vxlive tools/vxlive/main.cpp)
target_link_libraries(vxlive PRIVATE vxlive_lib)

add_executable(vxlive-background tools/vxlive/background/vxlive_background.cpp)
target_link_libraries(vxlive-background PRIVATE PkgConfig::GDAL cmdline)
