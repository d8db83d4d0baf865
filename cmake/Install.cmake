# Installed later issues extend; the program folder is copied as it stands.
install(DIRECTORY ${QEROMUX_APP_DIR}/ DESTINATION lib/qeromux USE_SOURCE_PERMISSIONS)
