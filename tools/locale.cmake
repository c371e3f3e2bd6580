# Translations: assets/locale/<lang>.po compiled with msgfmt into
# ${CMAKE_BINARY_DIR}/locale/<lang>/LC_MESSAGES/constructor.mo, where the program's
# localisation service looks for them (the "locale" folder next to build/constructor).
find_package(Gettext REQUIRED)

set(CONSTRUCTOR_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
file(GLOB constructor_po_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/locale/*.po)

set(constructor_mo_files)
foreach(po ${constructor_po_files})
  get_filename_component(lang ${po} NAME_WE)
  set(mo ${CONSTRUCTOR_LOCALE_DIR}/${lang}/LC_MESSAGES/constructor.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CONSTRUCTOR_LOCALE_DIR}/${lang}/LC_MESSAGES
    # --check: a broken catalogue fails the build instead of silently dropping terms.
    COMMAND ${GETTEXT_MSGFMT_EXECUTABLE} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Translations: ${lang}"
    VERBATIM)
  list(APPEND constructor_mo_files ${mo})
endforeach()

add_custom_target(locale_catalogues DEPENDS ${constructor_mo_files})
add_dependencies(resources locale_catalogues)
