# Pictures as lossless WebP: make_webp converts every PNG the earlier steps wrote into the store
# (cwebp -lossless -exact -z 9), each only when its PNG is newer than its WebP. The PNGs stay in
# build/Resources for the build's own checks; the manifest lists a picture's WebP in its place
# and the install leaves such PNGs out.
#
# Stay PNG: the window's icon, which the program reads by its file name, and the menus' large
# opaque backdrops, which decode a row at a time straight to their drawn size (never whole in
# memory) on the way to the first painted menu.
find_program(CWEBP_EXECUTABLE cwebp REQUIRED)
set(CONSTRUCTOR_PNG_KEPT
  Icons/window
  Sprites/Menu/sky
  Sprites/Menu/background
  Sprites/BgsItemsMenu/animals
  Sprites/BgsItemsMenu/dinosaurs
  Sprites/BgsItemsMenu/space
  Sprites/BgsItemsMenu/vehicles
  Sprites/BgsItemsMenu/Sights
  Sprites/BgsItemsMenu/ships)

add_executable(make_webp ${CMAKE_CURRENT_LIST_DIR}/make_webp.cpp)
target_link_libraries(make_webp PRIVATE constructor_warnings)

# Every step that writes pictures, and the files that stand for what they wrote.
set(_webp_inputs ${CMAKE_CURRENT_BINARY_DIR}/art.stamp ${_art_outputs} ${_icon_outputs} ${DEMO_ART_DIR}/star.png
  ${_copy_stamp})
set(_webp_stamp ${CMAKE_CURRENT_BINARY_DIR}/webp.stamp)
set(_webp_keep "")
foreach(_k ${CONSTRUCTOR_PNG_KEPT})
  list(APPEND _webp_keep --keep ${_k})
endforeach()
add_custom_command(
  OUTPUT ${_webp_stamp}
  COMMAND make_webp ${CWEBP_EXECUTABLE} ${CONSTRUCTOR_RESOURCES_DIR} ${_webp_stamp} ${_webp_keep}
  DEPENDS make_webp ${_webp_inputs}
  COMMENT "Pictures as WebP"
  VERBATIM)
add_custom_target(webp_pictures DEPENDS ${_webp_stamp})
add_dependencies(webp_pictures art app_icon demo_art_files resources_copy)
add_dependencies(resources webp_pictures)
set_property(GLOBAL APPEND PROPERTY CONSTRUCTOR_RESOURCE_OUTPUTS ${_webp_stamp})
