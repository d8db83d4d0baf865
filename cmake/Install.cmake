# The program folder is installed as it stands in the build tree, with a
# launcher on the PATH, a desktop entry and an icon.
include(GNUInstallDirs)
install(DIRECTORY ${QEROMUX_APP_DIR}/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/qeromux USE_SOURCE_PERMISSIONS)
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${CMAKE_INSTALL_LIBDIR}/qeromux/qeromux
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/qeromux\" SYMBOLIC)
")
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/qeromux.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QEROMUX_APP_DIR}/skin/qeromux.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps OPTIONAL)
install(FILES ${QEROMUX_APP_DIR}/skin/qeromux-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME qeromux.png OPTIONAL)
