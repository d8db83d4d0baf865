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
# install (the package's, or cmake --install --strip) strips them here.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program qeromux vidmill vidmill-reader.so preview qeromux-profile)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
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
               ${CMAKE_BINARY_DIR}/data/example.qeromux.Qeromux.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/example.qeromux.Qeromux.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QEROMUX_APP_DIR}/skin/qeromux.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps OPTIONAL)
install(FILES ${QEROMUX_APP_DIR}/skin/qeromux-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME qeromux.png OPTIONAL)

# make package: a Debian package for /usr. Depends comes from the binaries
# (dpkg-shlibdeps: Qt, ffmpeg's libraries, libmpv, X11) plus what is loaded or
# run by name: Qt's X11 platform plugin and the ffmpeg program vidmill starts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qeromux)
set(CPACK_PACKAGE_VENDOR "Qeromux Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video converter for the iPod and iPhone")
set(CPACK_PACKAGE_DESCRIPTION "Qeromux converts videos for the iPod, iPod nano, iPod touch and iPhone.
It collects source videos in a job list, trims, crops, zooms and sets the
volume per job, and converts the whole list with a device profile.")
set(CPACK_PACKAGE_CONTACT "Qeromux Software <support@qeromux.example>")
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
