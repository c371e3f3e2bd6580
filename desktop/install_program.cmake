# At install time: the desktop entry with the installed program's absolute path, and the man
# page naming the installed prefix's folders. CONSTRUCTOR_PROGRAM_DIR (the program's folder
# under the prefix) is bin unless the installer was told otherwise (the package: games).
if(NOT CONSTRUCTOR_PROGRAM_DIR)
  set(CONSTRUCTOR_PROGRAM_DIR bin)
endif()
set(CONSTRUCTOR_INSTALLED_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CONSTRUCTOR_INSTALLED_PROGRAM ${CMAKE_INSTALL_PREFIX}/${CONSTRUCTOR_PROGRAM_DIR}/constructor)
set(_made ${CONSTRUCTOR_TEMPLATES}/installed)
file(MAKE_DIRECTORY ${_made})
configure_file(${CONSTRUCTOR_TEMPLATES}/app.desktop.in ${_made}/${CONSTRUCTOR_APP_ID}.desktop @ONLY)
configure_file(${CONSTRUCTOR_TEMPLATES}/constructor.6.in ${_made}/constructor.6 @ONLY)
# Compressed as Debian wants it (-n: no name or time inside, so the bytes repeat).
execute_process(COMMAND ${CONSTRUCTOR_GZIP} -9n -c ${_made}/constructor.6 OUTPUT_FILE ${_made}/constructor.6.gz
  COMMAND_ERROR_IS_FATAL ANY)
file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/${CONSTRUCTOR_DATADIR}/applications TYPE FILE FILES ${_made}/${CONSTRUCTOR_APP_ID}.desktop)
file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/${CONSTRUCTOR_MANDIR}/man6 TYPE FILE FILES ${_made}/constructor.6.gz)
