# Installing (make install) and the Debian packages (make package): vxupload,
# vxexport, vxlive and the logger command `fieldlogger EDITION` on the PATH, the
# editions (each with its simulated devices built in) in a folder of their
# own, the manual pages, bash completion, the copyright file and changelog.
include(GNUInstallDirs)
set(EDITION_DIR ${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME})
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The field logger developers <fieldlogger@example.org>"
  CACHE STRING "The package's maintainer, with an address")

set(VERSION ${PROJECT_VERSION})

# The logger command finds the editions from where it is installed.
file(RELATIVE_PATH LIBEXEC_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${EDITION_DIR})
target_compile_definitions(fieldlogger PRIVATE LIBEXEC_FROM_BIN="${LIBEXEC_FROM_BIN}")

# The date of the release, for the manual pages: the changelog's.
file(STRINGS packaging/changelog.in RELEASE_LINE REGEX "^ -- .*, [0-9]+ [A-Z][a-z][a-z] [0-9]+ ")
list(GET RELEASE_LINE 0 RELEASE_LINE)
string(REGEX REPLACE ".*, ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) .*" "\\1;\\2;\\3" RELEASE_PARTS
  "${RELEASE_LINE}")
list(GET RELEASE_PARTS 0 RELEASE_DAY)
list(GET RELEASE_PARTS 1 RELEASE_MONTH)
list(GET RELEASE_PARTS 2 RELEASE_YEAR)
set(MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND MONTHS ${RELEASE_MONTH} RELEASE_MONTH)
math(EXPR RELEASE_MONTH "${RELEASE_MONTH} + 1")
string(LENGTH "${RELEASE_MONTH}" n)
if(n EQUAL 1)
  set(RELEASE_MONTH 0${RELEASE_MONTH})
endif()
string(LENGTH "${RELEASE_DAY}" n)
if(n EQUAL 1)
  set(RELEASE_DAY 0${RELEASE_DAY})
endif()
set(RELEASE_DATE ${RELEASE_YEAR}-${RELEASE_MONTH}-${RELEASE_DAY})

# The manual page's list of editions, a paragraph for each model:
#   .TP
#   .BR VX42alg " (Allegro), " VX42pro " (Pro4000)"
#   The VX42MK2 meter.
set(EDITIONS_MAN)
set(models)
foreach(ed ${EDITIONS})
  list(APPEND models ${EDITION_MODEL_${ed}})
endforeach()
list(REMOVE_DUPLICATES models)
foreach(model ${models})
  set(line)
  foreach(ed ${EDITIONS})
    if(EDITION_MODEL_${ed} STREQUAL model)
      if(line)
        string(APPEND line ", \"")
      endif()
      string(APPEND line " ${ed} \" (${EDITION_COMPUTER_${ed}})")
    endif()
  endforeach()
  string(APPEND EDITIONS_MAN ".TP\n.BR${line}\"\nThe ${model} meter.\n")
endforeach()
string(STRIP "${EDITIONS_MAN}" EDITIONS_MAN)
# The logger's page with that list in place of "@EDITIONS_MAN@": the
# template its docs program fills in.
file(READ man/fieldlogger.1 FIELDLOGGER_PAGE)
string(REPLACE "@EDITIONS_MAN@" "${EDITIONS_MAN}" FIELDLOGGER_PAGE "${FIELDLOGGER_PAGE}")
file(GENERATE OUTPUT ${PACKAGING_OUT}/fieldlogger.1.in CONTENT "${FIELDLOGGER_PAGE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS man/fieldlogger.1)

# The manual pages and the bash completion of every program, made from its
# table of options (its NAME_docs program): the page's OPTIONS section in
# place of the line "@OPTIONS@".
set(GZIPPED)
set(COMPLETIONS)
foreach(page fieldlogger vxupload vxexport vxlive)
  set(template ${CMAKE_SOURCE_DIR}/man/${page}.1)
  if(page STREQUAL fieldlogger)
    set(template ${PACKAGING_OUT}/fieldlogger.1.in)
  endif()
  add_custom_command(OUTPUT ${PACKAGING_OUT}/man/${page}.1 ${PACKAGING_OUT}/completions/${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_OUT}/man ${PACKAGING_OUT}/completions
    COMMAND ${page}_docs man ${template} ${PACKAGING_OUT}/man/${page}.1
      ${PROJECT_VERSION} ${RELEASE_DATE}
    COMMAND ${page}_docs bash ${PACKAGING_OUT}/completions/${page}
    DEPENDS ${page}_docs ${template} VERBATIM)
  list(APPEND COMPLETIONS ${PACKAGING_OUT}/completions/${page})
  list(APPEND GZIPPED ${PACKAGING_OUT}/man/${page}.1)
endforeach()
configure_file(packaging/changelog.in ${PACKAGING_OUT}/changelog @ONLY)
list(APPEND GZIPPED ${PACKAGING_OUT}/changelog)
set(GZIPPED_OUT)
foreach(f ${GZIPPED})
  add_custom_command(OUTPUT ${f}.gz COMMAND gzip -9nkf ${f} DEPENDS ${f} VERBATIM)
  list(APPEND GZIPPED_OUT ${f}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${GZIPPED_OUT} ${COMPLETIONS})

# Two packages: the logger's (the editions, vxupload, vxlive and vxexport's
# plain formats), which a Raspberry Pi that never makes a map installs without
# GDAL, and the GIS part (whatever links GDAL), which the first recommends.
set(DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc)
install(TARGETS fieldlogger vxupload vxexport vxlive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT logger)
install(TARGETS ${EDITIONS} RUNTIME DESTINATION ${EDITION_DIR} COMPONENT logger)
install(FILES ${PACKAGING_OUT}/man/fieldlogger.1.gz ${PACKAGING_OUT}/man/vxupload.1.gz
  ${PACKAGING_OUT}/man/vxexport.1.gz ${PACKAGING_OUT}/man/vxlive.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT logger)
install(FILES ${COMPLETIONS} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  COMPONENT logger)
install(FILES packaging/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION ${DOC_DIR}/${PROJECT_NAME} COMPONENT logger)
# The part of vxexport that links PROJ and GDAL, which vxexport starts for the
# runs that need them: beside the editions, found from vxexport's own place.
install(TARGETS vxexport-gis RUNTIME DESTINATION ${EDITION_DIR} COMPONENT gis)
install(FILES packaging/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION ${DOC_DIR}/${PROJECT_NAME}-gis COMPONENT gis)
target_compile_definitions(vxexport PRIVATE VXEXPORT_GIS_DIR="${LIBEXEC_FROM_BIN}"
  GIS_PACKAGE="${PROJECT_NAME}-gis")
# Likewise the part of vxlive that links GDAL (the background picture).
install(TARGETS vxlive-background RUNTIME DESTINATION ${EDITION_DIR} COMPONENT gis)
target_compile_definitions(vxlive_lib PRIVATE VXLIVE_HELPER_DIR="${LIBEXEC_FROM_BIN}"
  GIS_PACKAGE="${PROJECT_NAME}-gis")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL logger gis)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The field logger developers")
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_LOGGER_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_LOGGER_PACKAGE_RECOMMENDS "${PROJECT_NAME}-gis (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LOGGER_PACKAGE_SUGGESTS "bash-completion, gpsd")
set(CPACK_COMPONENT_LOGGER_DESCRIPTION
  "field data logger for electromagnetic ground-conductivity meters
The logger takes readings from a ground-conductivity meter over a serial
port (at a fixed rate, at survey-wheel ticks or at trigger presses), numbers
them by station and line, stores them with comments and GPS positions in
fixed-record data files and shows them live, in a terminal, as the hand-held
field computers it was written for did. Each meter model and field computer
has an edition (fieldlogger EDITION), with a simulated meter and GPS
receiver built in.
.
vxupload fetches data files from the logger over a serial line; vxexport
turns them into CSV, GeoJSON, XYZ or SVG profile plots; vxlive serves a
live map of the survey to a browser (a phone on the laptop's network) while
it is walked. Projected coordinate systems for vxexport, GeoPackages,
GeoTIFF grids, GDAL's other formats and vxlive's background pictures are in
${PROJECT_NAME}-gis.")
set(CPACK_DEBIAN_GIS_PACKAGE_NAME ${PROJECT_NAME}-gis)
set(CPACK_DEBIAN_GIS_PACKAGE_DEPENDS "${PROJECT_NAME} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_GIS_DESCRIPTION
  "field data logger: maps, grids and GIS formats of vxexport and vxlive
vxexport, of the ${PROJECT_NAME} package, turns the logger's data files into
CSV, GeoJSON, XYZ and SVG profile plots on its own. This package adds what
needs PROJ and GDAL: projected coordinate systems (UTM, any EPSG system),
GeoPackages, gridded GeoTIFFs, plan-view maps in the survey's UTM zone and
every GDAL vector format that writes files (ESRI Shapefile, KML,
FlatGeobuf, ...); and vxlive's background pictures, a GeoTIFF warped under
the live map. vxexport and vxlive use it by themselves when they need it.")
include(CPack)
