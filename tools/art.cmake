# The art half of the content pipeline: make_art draws every source under assets/art (items,
# pictures, verbatim templates) with cairo into the resource store. See docs/art.md.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)

set(_art_dir ${CMAKE_CURRENT_LIST_DIR}/art)
add_library(art_pipeline STATIC
  ${_art_dir}/geometry.cpp
  ${_art_dir}/raster.cpp
  ${_art_dir}/source.cpp
  ${_art_dir}/atlas.cpp
  ${_art_dir}/item.cpp
  ${_art_dir}/pipeline.cpp
  ${_art_dir}/preview.cpp
  ${_art_dir}/icon.cpp
)
target_include_directories(art_pipeline PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(art_pipeline
  PUBLIC engine_art PkgConfig::CAIRO nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE constructor_warnings)

add_executable(make_art ${_art_dir}/main.cpp)
target_link_libraries(make_art PRIVATE art_pipeline constructor_warnings)

set(CONSTRUCTOR_ART_SOURCES_DIR ${PROJECT_SOURCE_DIR}/assets/art)
file(GLOB_RECURSE _art_sources CONFIGURE_DEPENDS ${CONSTRUCTOR_ART_SOURCES_DIR}/*.json)

# The files whose names follow from the sources' names; the stamp stands for the rest (the
# pictures' store paths live inside their sources, and the tool lists everything it wrote in
# the stamp, removing what a source no longer makes).
set(_art_stamp ${CMAKE_CURRENT_BINARY_DIR}/art.stamp)
set(_art_outputs ${_art_stamp})
set(_art_packs "")
foreach(_src ${_art_sources})
  file(RELATIVE_PATH _rel ${CONSTRUCTOR_ART_SOURCES_DIR}/items ${_src})
  if(_rel MATCHES "^([A-Za-z0-9_-]+)/([A-Za-z0-9_-]+)\\.json$")
    set(_pack ${CMAKE_MATCH_1})
    set(_item ${CMAKE_MATCH_2})
    list(APPEND _art_outputs
      ${CONSTRUCTOR_RESOURCES_DIR}/Sprites/Items/${_pack}/${_item}.png
      ${CONSTRUCTOR_RESOURCES_DIR}/Sprites/Items/${_pack}/${_item}.json
      ${CONSTRUCTOR_RESOURCES_DIR}/Prefabs/${_pack}/${_item}.json)
    list(APPEND _art_packs ${_pack})
  endif()
endforeach()
list(REMOVE_DUPLICATES _art_packs)
foreach(_pack ${_art_packs})
  list(APPEND _art_outputs
    ${CONSTRUCTOR_RESOURCES_DIR}/Sprites/ItemsIcons/${_pack}.png
    ${CONSTRUCTOR_RESOURCES_DIR}/Sprites/ItemsIcons/${_pack}.json)
endforeach()

add_custom_command(
  OUTPUT ${_art_outputs}
  COMMAND make_art build ${CONSTRUCTOR_ART_SOURCES_DIR} ${CONSTRUCTOR_RESOURCES_DIR} ${_art_stamp}
  DEPENDS make_art ${_art_sources}
  COMMENT "Drawing art"
  VERBATIM)
add_custom_target(art DEPENDS ${_art_outputs})
add_dependencies(resources art)
set_property(GLOBAL APPEND PROPERTY CONSTRUCTOR_RESOURCE_OUTPUTS ${_art_outputs})

# Pictures of every item as the game would show it, for people to look at; not part of the
# build of the game.
add_custom_target(art_previews
  COMMAND make_art preview ${CONSTRUCTOR_ART_SOURCES_DIR} ${CONSTRUCTOR_RESOURCES_DIR} ${CMAKE_BINARY_DIR}/previews
  DEPENDS art
  COMMENT "Art previews in ${CMAKE_BINARY_DIR}/previews"
  VERBATIM)

# The game's icon: one source drawn into the hicolor theme's sizes, a scalable SVG and the
# window's own picture in the store.
set(CONSTRUCTOR_ICON_SOURCE ${CONSTRUCTOR_ART_SOURCES_DIR}/icon/app.json)
set(CONSTRUCTOR_ICON_THEME_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(CONSTRUCTOR_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_icon_outputs ${CONSTRUCTOR_ICON_THEME_DIR}/scalable/apps/${CONSTRUCTOR_APP_ID}.svg
  ${CONSTRUCTOR_RESOURCES_DIR}/Icons/window.png)
foreach(_size ${CONSTRUCTOR_ICON_SIZES})
  list(APPEND _icon_outputs ${CONSTRUCTOR_ICON_THEME_DIR}/${_size}x${_size}/apps/${CONSTRUCTOR_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${_icon_outputs}
  COMMAND make_art icon ${CONSTRUCTOR_ICON_SOURCE} ${CONSTRUCTOR_ICON_THEME_DIR} ${CONSTRUCTOR_APP_ID} ${CONSTRUCTOR_RESOURCES_DIR}
  DEPENDS make_art ${CONSTRUCTOR_ICON_SOURCE}
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(app_icon DEPENDS ${_icon_outputs})
add_dependencies(resources app_icon)
set_property(GLOBAL APPEND PROPERTY CONSTRUCTOR_RESOURCE_OUTPUTS ${CONSTRUCTOR_RESOURCES_DIR}/Icons/window.png)
