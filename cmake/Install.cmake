# The program folder is installed as it stands in the build tree, with a
# launcher on the PATH, a desktop entry, icons and AppStream metadata.
include(GNUInstallDirs)
# Installing and packing take the program folder as built; they do not build the
# tests first (make install and make package build everything before them).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Always lib/qeromux, also where GNUInstallDirs would pick a multiarch folder:
# the folder holds programs, their data and vidmill's reader module, no shared libraries.
set(QEROMUX_INSTALL_DIR lib/qeromux)
install(DIRECTORY ${QEROMUX_APP_DIR}/ DESTINATION ${QEROMUX_INSTALL_DIR} USE_SOURCE_PERMISSIONS)
# The programs come as files of the folder, not as targets, so a stripping
# install (the package's, or cmake --install --strip) strips them here, of the
# compilers' notes too, as Debian's own packaging does.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program qeromux vidmill modules/vidmill-reader.so preview qeromux-profile)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QEROMUX_INSTALL_DIR}/\${program}\")
        endforeach()
    endif()
")
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${QEROMUX_INSTALL_DIR}/qeromux
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qeromux\" SYMBOLIC)
")
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/qeromux.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/qeromux.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/${QEROMUX_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/${QEROMUX_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# What Debian asks of every package beside the program: the copyright in the
# machine-readable format, the changelog and the manual page, both compressed as
# Debian compresses them (gzip -9n: no name, no time, so the same bytes each build).
set(QEROMUX_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/data/package)
configure_file(${CMAKE_SOURCE_DIR}/data/package/copyright.in ${QEROMUX_PACKAGE_DOCS}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/package/changelog.in ${QEROMUX_PACKAGE_DOCS}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/man/qeromux.1 ${QEROMUX_PACKAGE_DOCS}/qeromux.1 COPYONLY)
foreach(document changelog qeromux.1)
    add_custom_command(OUTPUT ${QEROMUX_PACKAGE_DOCS}/${document}.gz
                       COMMAND gzip -9nkf ${QEROMUX_PACKAGE_DOCS}/${document}
                       DEPENDS ${QEROMUX_PACKAGE_DOCS}/${document} VERBATIM)
    list(APPEND _compressedDocuments ${QEROMUX_PACKAGE_DOCS}/${document}.gz)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${_compressedDocuments})
install(FILES ${QEROMUX_PACKAGE_DOCS}/copyright ${QEROMUX_PACKAGE_DOCS}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/qeromux)
install(FILES ${QEROMUX_PACKAGE_DOCS}/qeromux.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME qeromux)
install(FILES ${QEROMUX_APP_DIR}/skin/qeromux.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps OPTIONAL)
install(FILES ${QEROMUX_APP_DIR}/skin/qeromux-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME qeromux.png OPTIONAL)

# make package: a Debian package for /usr. Depends comes from the binaries
# (dpkg-shlibdeps: Qt, ffmpeg's libraries, libmpv, X11, libgpod) plus what is loaded or
# run by name: Qt's X11 platform plugin and the ffmpeg program vidmill starts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qeromux)
set(CPACK_PACKAGE_VENDOR "Qeromux Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video converter for the iPod and iPhone")
set(CPACK_PACKAGE_DESCRIPTION "Qeromux converts videos for the iPod, iPod nano, iPod touch and iPhone.
It collects source videos in a job list, trims, crops, zooms and sets the
volume per job, and converts the whole list with a device profile.")
set(CPACK_PACKAGE_CONTACT "${QEROMUX_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QEROMUX_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
