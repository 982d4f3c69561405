# Installing (make install) and the Debian package (make package): vxupload,
# vxexport, vxlive and the logger command `fieldlogger EDITION` on the PATH, the
# editions (each with its simulated devices built in) in a folder of their
# own, the manual pages, bash completion, the copyright file and changelog.
include(GNUInstallDirs)
set(EDITION_DIR ${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME})
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The field logger developers <fieldlogger@example.org>"
  CACHE STRING "The package's maintainer, with an address")

set(VERSION ${PROJECT_VERSION})

# The logger command: finds the editions from where it is installed.
string(REPLACE ";" " " EDITIONS_TEXT "${EDITIONS}")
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
file(RELATIVE_PATH LIBEXEC_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${EDITION_DIR})
configure_file(tools/fieldlogger/fieldlogger.in ${PACKAGING_OUT}/fieldlogger @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

# Manual pages and the changelog, compressed as Debian keeps them (gzip -9n:
# no name, no time, so that two builds give the same bytes).
set(GZIPPED)
foreach(page fieldlogger vxupload vxexport vxlive)
  configure_file(man/${page}.1 ${PACKAGING_OUT}/man/${page}.1 @ONLY)
  list(APPEND GZIPPED ${PACKAGING_OUT}/man/${page}.1)
endforeach()
configure_file(packaging/changelog.in ${PACKAGING_OUT}/changelog @ONLY)
list(APPEND GZIPPED ${PACKAGING_OUT}/changelog)
set(GZIPPED_OUT)
foreach(f ${GZIPPED})
  add_custom_command(OUTPUT ${f}.gz COMMAND gzip -9nkf ${f} DEPENDS ${f} VERBATIM)
  list(APPEND GZIPPED_OUT ${f}.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${GZIPPED_OUT})

install(TARGETS vxupload vxexport vxlive RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PACKAGING_OUT}/fieldlogger DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${EDITIONS} RUNTIME DESTINATION ${EDITION_DIR})
# The part of vxexport that links PROJ and GDAL, which vxexport starts for the
# runs that need them: beside the editions, found from vxexport's own place.
install(TARGETS vxexport-gis RUNTIME DESTINATION ${EDITION_DIR})
target_compile_definitions(vxexport PRIVATE VXEXPORT_GIS_DIR="${LIBEXEC_FROM_BIN}")
# Likewise the part of vxlive that links GDAL (the background picture).
install(TARGETS vxlive-background RUNTIME DESTINATION ${EDITION_DIR})
target_compile_definitions(vxlive_lib PRIVATE VXLIVE_HELPER_DIR="${LIBEXEC_FROM_BIN}")
install(FILES ${PACKAGING_OUT}/man/fieldlogger.1.gz ${PACKAGING_OUT}/man/vxupload.1.gz
  ${PACKAGING_OUT}/man/vxexport.1.gz ${PACKAGING_OUT}/man/vxlive.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completions/fieldlogger completions/vxupload completions/vxexport completions/vxlive
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES packaging/copyright ${PACKAGING_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The field logger developers")
set(CPACK_PACKAGE_CONTACT "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "field data logger for electromagnetic ground-conductivity meters")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The logger takes readings from a ground-conductivity meter over a serial
port (at a fixed rate, at survey-wheel ticks or at trigger presses), numbers
them by station and line, stores them with comments and GPS positions in
fixed-record data files and shows them live, in a terminal, as the hand-held
field computers it was written for did. Each meter model and field computer
has an edition (fieldlogger EDITION), with a simulated meter and GPS
receiver built in.
.
vxupload fetches data files from the logger over a serial line; vxexport
turns them into CSV, GeoJSON or SVG profile plots; vxlive serves a live map
of the survey to a browser (a phone on the laptop's network) while it is
walked.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, gpsd")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
