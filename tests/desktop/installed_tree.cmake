# Installs the build into a DESTDIR as the package would (prefix /usr), checks that every file
# the desktop looks for is where it looks, and runs the installed program from there: it must
# find its resources and translations beside its own folder, not in the build tree.
file(REMOVE_RECURSE ${WORK})
set(root ${WORK}/root)
set(ENV{DESTDIR} ${root})
# cmake --install writes the list of what it installed into the build tree, where
# `make uninstall` reads it: this trial install must not take the place of a real one's.
set(manifest ${BUILD}/install_manifest.txt)
if(EXISTS ${manifest})
  file(READ ${manifest} kept_manifest)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(DEFINED kept_manifest)
  file(WRITE ${manifest} "${kept_manifest}")
else()
  file(REMOVE ${manifest})
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})\n${out}\n${err}")
endif()
set(usr ${root}/usr)

set(expected
  ${BINDIR}/constructor
  ${DATADIR}/constructor/manifest.json
  ${DATADIR}/constructor/Data.json
  ${DATADIR}/constructor/Icons/window.png
  ${LOCALEDIR}/en/LC_MESSAGES/constructor.mo
  ${LOCALEDIR}/ru/LC_MESSAGES/constructor.mo
  ${DATADIR}/applications/${APP_ID}.desktop
  ${DATADIR}/metainfo/${APP_ID}.metainfo.xml
  ${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg
  ${MANDIR}/man6/constructor.6.gz
  ${DOCDIR}/copyright
  ${DOCDIR}/README.md)
if(SHOTS)
  foreach(shot packs puzzle garage)
    list(APPEND expected ${DOCDIR}/docs/screenshots/${shot}.png)
  endforeach()
endif()
set(sizes 16 22 24 32 48 64 128 256 512)
foreach(size ${sizes})
  list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
set(missing)
foreach(f ${expected})
  if(NOT EXISTS ${usr}/${f})
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "the installed tree lacks:\n  ${missing}")
endif()

# Nothing of the build or the tests: no test programs, no build folders.
file(GLOB_RECURSE stray RELATIVE ${usr} ${usr}/*_tests ${usr}/*CMakeFiles* ${usr}/*.stamp ${usr}/*.o)
if(stray)
  message(FATAL_ERROR "the installed tree holds files of the build: ${stray}")
endif()

# Each fixed-size icon is as large as its folder says (the PNG header's width and height).
foreach(size ${sizes})
  set(png ${usr}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  file(READ ${png} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 8 w)
  string(SUBSTRING "${header}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT w EQUAL size OR NOT h EQUAL size)
    message(FATAL_ERROR "${png} is ${w}x${h}, not ${size}x${size}")
  endif()
endforeach()

# The desktop entry starts the program by its name on the PATH and names the icon installed.
file(READ ${usr}/${DATADIR}/applications/${APP_ID}.desktop entry)
foreach(line "Exec=/usr/${BINDIR}/constructor" "Icon=${APP_ID}" "StartupWMClass=${APP_ID}")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()

# The installed program, started from elsewhere, in Russian.
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/shots)
execute_process(
  COMMAND ${usr}/${BINDIR}/constructor --headless --frames 90 --lang ru --log-level info --no-external
          --data-dir ${WORK}/data --screenshots ${WORK}/shots
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(log "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed program exited with ${rc}\n${log}")
endif()
foreach(want "Resources from ${usr}/${DATADIR}/constructor" "translations from ${usr}/${LOCALEDIR}" "stopped cleanly")
  string(FIND "${log}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the installed program's log lacks '${want}'\n${log}")
  endif()
endforeach()
foreach(unwanted "No catalogue" "[error]")
  string(FIND "${log}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed program's log says '${unwanted}'\n${log}")
  endif()
endforeach()
file(GLOB shots ${WORK}/shots/*-PacksScene.png)
if(NOT shots)
  message(FATAL_ERROR "the installed program drew no pack menu\n${log}")
endif()
file(REMOVE_RECURSE ${WORK})
