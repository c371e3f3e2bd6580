# Pictures of the engine's test scene.
add_executable(demo_art demo_art.cpp)
target_link_libraries(demo_art PRIVATE engine_platform constructor_warnings)
set(DEMO_ART_DIR ${CONSTRUCTOR_RESOURCES_DIR}/Sprites/Demo)
add_custom_command(
  OUTPUT ${DEMO_ART_DIR}/star.png ${DEMO_ART_DIR}/disc.png ${DEMO_ART_DIR}/square.png ${DEMO_ART_DIR}/grass.png ${DEMO_ART_DIR}/panel.png ${DEMO_ART_DIR}/panel.json
  COMMAND demo_art ${DEMO_ART_DIR}
  DEPENDS demo_art
  COMMENT "Test scene pictures"
  VERBATIM)
add_custom_target(demo_art_files DEPENDS ${DEMO_ART_DIR}/star.png)
add_dependencies(resources demo_art_files)
set_property(GLOBAL APPEND PROPERTY CONSTRUCTOR_RESOURCE_OUTPUTS ${DEMO_ART_DIR}/star.png)
