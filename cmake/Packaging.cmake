# Installation and the Debian package.
#
# The programs and both libraries go to one private folder, lib/ctlaccess/
# under the prefix: each program looks for zrvCLNK.so in its own folder (found
# from /proc/self/exe, so the links in bin/ do not count) and finds
# libzarven.so there through its run path $ORIGIN. Links in bin/ put the
# programs on PATH; menu entries and icons go to the freedesktop places.
include(GNUInstallDirs)

set(CTL_PRIVATE_DIR lib/ctlaccess)
set(CTL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

set(ctl_installed_programs)
foreach(program IN ITEMS ctlaccess linktest dlgtest ctlemu ctltool ctljournal)
  if(TARGET ${program})
    list(APPEND ctl_installed_programs ${program})
  endif()
endforeach()

# Run paths. CMake rewrites a run path at install in place, and to make room
# it pads the build tree's run path with empty entries, which the loader reads
# as the current folder: a program started there would load libraries planted
# in it. So every installed file is linked with the run path it is installed
# with, and none is rewritten by CMake: none at all where nothing of ours is
# linked, and for the programs that link libzarven.so the build tree's lib/,
# set to $ORIGIN once installed.
set(ctl_zarven_programs)
foreach(program IN ITEMS ctlaccess ctltool ctljournal)
  if(TARGET ${program})
    list(APPEND ctl_zarven_programs ${program})
  endif()
endforeach()
set_target_properties(${ctl_installed_programs} zrvCLNK zarven PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(${ctl_zarven_programs} PROPERTIES INSTALL_RPATH "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
install(TARGETS ${ctl_installed_programs} RUNTIME DESTINATION ${CTL_PRIVATE_DIR})
install(TARGETS zarven LIBRARY DESTINATION ${CTL_PRIVATE_DIR})
install(TARGETS zrvCLNK LIBRARY DESTINATION ${CTL_PRIVATE_DIR})
foreach(program IN LISTS ctl_zarven_programs)
  install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CTL_PRIVATE_DIR}/${program}\"
                              NEW_RPATH \"\\\$ORIGIN\")")
endforeach()

# Relative links from bin/, made once in the build folder and installed as links.
set(ctl_link_dir ${CMAKE_BINARY_DIR}/packaging/bin)
file(MAKE_DIRECTORY ${ctl_link_dir})
foreach(program IN LISTS ctl_installed_programs)
  file(CREATE_LINK ../${CTL_PRIVATE_DIR}/${program} ${ctl_link_dir}/${program} SYMBOLIC)
  install(FILES ${ctl_link_dir}/${program} DESTINATION bin)
endforeach()

# Menu entries and their icons: scalable, and 48 and 256 pixels drawn from it.
set(ctl_desktop_programs ctlaccess ctlaccess-linktest ctlaccess-dlgtest ctlaccess-journal)
find_program(CTL_RSVG_CONVERT rsvg-convert)
if(NOT CTL_RSVG_CONVERT)
  message(WARNING "rsvg-convert (librsvg2-bin) not found: the 48 and 256 pixel icons are not made")
endif()
set(ctl_icon_pngs)
foreach(entry IN LISTS ctl_desktop_programs)
  install(FILES ${CTL_PACKAGING_DIR}/${entry}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  set(svg ${CTL_PACKAGING_DIR}/icons/${entry}.svg)
  install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  if(CTL_RSVG_CONVERT)
    foreach(size IN ITEMS 48 256)
      set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/${entry}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
        COMMAND ${CTL_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
        DEPENDS ${svg} VERBATIM)
      list(APPEND ctl_icon_pngs ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
  endif()
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${ctl_icon_pngs})
# Journal files are known by their signature; ctljournal's menu entry opens them.
install(FILES ${CTL_PACKAGING_DIR}/ctlaccess-journal.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# AppStream metadata of the programs with menu entries.
install(DIRECTORY ${CTL_PACKAGING_DIR}/metainfo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo FILES_MATCHING PATTERN "*.xml")

if(TARGET ctltool)
  install(FILES ${CTL_PACKAGING_DIR}/bash-completion/ctltool DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# Manual pages, gzipped as Debian wants them: a program's page is written by
# hand in packaging/man/, made by ctltool itself from its tables of commands
# and options (`ctltool __manual`), or made at build time from its --help by
# help2man (ctlemu), so it never falls behind its options.
# The package is built from the normal build: a sanitizer or fuzzer build
# makes no pages.
set(CTL_PACKAGE_CONTACT "ctlaccess developers <ctlaccess@example.org>" CACHE STRING
  "Maintainer of the Debian package and contact of its copyright file: name <address>")
set(ctl_help_page_names
  "ctlemu|emulator of ZARVEN controllers on a serial line, for tests and demonstrations")
set(ctl_man_dir ${CMAKE_BINARY_DIR}/packaging/man)
set(ctl_doc_dir ${CMAKE_BINARY_DIR}/packaging/doc)
if(NOT CTL_SANITIZE AND NOT CTL_FUZZ)
  find_program(CTL_HELP2MAN help2man)
  find_program(CTL_GZIP gzip REQUIRED)
  set(ctl_man_pages)
  foreach(program IN LISTS ctl_installed_programs)
    set(page ${ctl_man_dir}/${program}.1)
    set(help_name)
    foreach(entry IN LISTS ctl_help_page_names)
      if(entry MATCHES "^${program}\\|(.*)$")
        set(help_name "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(program STREQUAL "ctltool")
      add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:ctltool> -DARGUMENTS=__manual -DOUTPUT=${page}
                -P ${PROJECT_SOURCE_DIR}/cmake/RunToFile.cmake
        COMMAND ${CTL_GZIP} -9nkf ${page}
        DEPENDS ctltool ${PROJECT_SOURCE_DIR}/cmake/RunToFile.cmake VERBATIM)
    elseif(EXISTS ${CTL_PACKAGING_DIR}/man/${program}.1)
      add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CTL_PACKAGING_DIR}/man/${program}.1 ${page}
        COMMAND ${CTL_GZIP} -9nkf ${page}
        DEPENDS ${CTL_PACKAGING_DIR}/man/${program}.1 VERBATIM)
    elseif(help_name AND CTL_HELP2MAN)
      add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CTL_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
                --source=ctlaccess --name=${help_name} --output=${page} $<TARGET_FILE:${program}>
        COMMAND ${CTL_GZIP} -9nkf ${page}
        DEPENDS ${program} VERBATIM)
    else()
      message(WARNING "no manual page for ${program}: write packaging/man/${program}.1 or install help2man")
      continue()
    endif()
    list(APPEND ctl_man_pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()

  # The package's copyright file and changelog, named by its contact.
  configure_file(${CTL_PACKAGING_DIR}/copyright.in ${ctl_doc_dir}/copyright @ONLY)
  configure_file(${CTL_PACKAGING_DIR}/changelog.in ${ctl_doc_dir}/changelog @ONLY)
  add_custom_command(OUTPUT ${ctl_doc_dir}/changelog.gz
    COMMAND ${CTL_GZIP} -9nkf ${ctl_doc_dir}/changelog
    DEPENDS ${ctl_doc_dir}/changelog VERBATIM)
  add_custom_target(package_documents ALL DEPENDS ${ctl_man_pages} ${ctl_doc_dir}/changelog.gz)
  install(FILES ${ctl_doc_dir}/copyright ${ctl_doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(BUILD_TESTING)
  add_subdirectory(${CTL_PACKAGING_DIR}/tests ${CMAKE_BINARY_DIR}/packaging/tests)
endif()

# cpack -G DEB
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ctlaccess)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ctlaccess developers")
set(CPACK_PACKAGE_CONTACT "${CTL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tools for controllers on a serial line")
# Below the summary line; CPack indents it and marks the empty line as a
# paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"ctlaccess reads a controller's journal and software image into files, reads
and sets its clock, finds journal records by time and shows its versions,
journal summary and supply readings. linktest tests a link by reading a run of
controller variables; dlgtest calls the link library's dialogs; ctljournal
shows a journal file's records as a table and a plot and exports them to CSV.
The package also holds the controller emulator ctlemu and the link library
zrvCLNK.so.

Serial devices belong to the group dialout: a user must be a member of it to
open a port (sudo adduser USER dialout, then log in again).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps, run by
# deb_depends.cmake once the files are staged; the window system plugins and
# Qt's own Russian texts are loaded at run time, so listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CTL_PACKAGING_DIR}/deb_depends.cmake)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
