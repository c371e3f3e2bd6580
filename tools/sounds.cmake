# The sound half of the content pipeline: make_sounds synthesises every effect and music loop
# into the resource store. The files are remade only when the program (or anything it is
# built from) changes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)

set(_sounds_dir ${CMAKE_CURRENT_LIST_DIR}/sounds)
add_library(sound_synth STATIC
  ${_sounds_dir}/synth.cpp
  ${_sounds_dir}/sound_files.cpp
  ${_sounds_dir}/effects.cpp
  ${_sounds_dir}/item_sounds.cpp
  ${_sounds_dir}/music.cpp
  ${_sounds_dir}/catalogue.cpp
)
target_include_directories(sound_synth PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(sound_synth PRIVATE constructor_warnings PkgConfig::VORBISENC)

add_executable(make_sounds ${_sounds_dir}/main.cpp)
target_link_libraries(make_sounds PRIVATE sound_synth engine_audio Threads::Threads constructor_warnings)

# Every file make_sounds writes (it refuses to run when this list and its own differ).
set(CONSTRUCTOR_SOUND_FILES
  "Sounds/part_taken.wav"
  "Sounds/part_back.wav"
  "Sounds/part_placed.wav"
  "Sounds/finish.ogg"
  "Sounds/balloon_pop.wav"
  "Sounds/paper_tear.wav"
  "Sounds/knock.wav"
  "Sounds/prize.ogg"
  "Sounds/win.ogg"
  "Sounds/beep.wav"
  "Sounds/button_click.wav"
  "Sounds/Items/ship_horn.ogg"
  "Sounds/Items/ship_bell.ogg"
  "Sounds/Items/sonar.ogg"
  "Sounds/Items/siren.ogg"
  "Sounds/Items/car_horn.ogg"
  "Sounds/Items/engine_chug.ogg"
  "Sounds/Items/steam_whistle.ogg"
  "Sounds/Items/plane.ogg"
  "Sounds/Items/rotor.ogg"
  "Sounds/Items/meow.wav"
  "Sounds/Items/trumpet.ogg"
  "Sounds/Items/lion_roar.ogg"
  "Sounds/Items/dino_roar.ogg"
  "Sounds/Items/chirp.wav"
  "Sounds/Items/hoot.ogg"
  "Sounds/Items/boing.wav"
  "Sounds/Items/rocket.ogg"
  "Sounds/Items/saucer.ogg"
  "Sounds/Items/bleeps.ogg"
  "Sounds/Items/big_bell.ogg"
  "Sounds/Items/windmill.ogg"
  "Sounds/Items/mystic.ogg"
  "Sounds/Music/menus.ogg"
  "Sounds/Music/game.ogg"
  "Sounds/Music/garage.ogg"
  "Sounds/Music/menus2.ogg"
  "Sounds/Music/menus3.ogg"
  "Sounds/Music/menus4.ogg"
  "Sounds/Music/game2.ogg"
  "Sounds/Music/game3.ogg"
  "Sounds/Music/game4.ogg"
  "Sounds/Music/garage2.ogg"
  "Sounds/Music/garage3.ogg"
  "Sounds/Music/garage4.ogg"
  "Sounds/Music/lullaby.ogg"
  "Android Native Audio/btn.ogg"
)
list(TRANSFORM CONSTRUCTOR_SOUND_FILES PREPEND "${CONSTRUCTOR_RESOURCES_DIR}/" OUTPUT_VARIABLE _sound_outputs)

add_custom_command(
  OUTPUT ${_sound_outputs}
  COMMAND make_sounds ${CONSTRUCTOR_RESOURCES_DIR} ${CONSTRUCTOR_SOUND_FILES}
  DEPENDS make_sounds
  COMMENT "Synthesising sounds"
  VERBATIM)
add_custom_target(sounds DEPENDS ${_sound_outputs})
add_dependencies(resources sounds)
set_property(GLOBAL APPEND PROPERTY CONSTRUCTOR_RESOURCE_OUTPUTS ${_sound_outputs})
