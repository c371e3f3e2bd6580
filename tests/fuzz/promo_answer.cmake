# libFuzzer target for the promotion service's answer, built with clang beside the g++ build
# (libFuzzer needs clang). `make test` runs it once over its seed corpus (real answers of
# tools/promo-server and a few broken ones); the `fuzz_promo_answer` target fuzzes for a minute.
find_program(CONSTRUCTOR_CLANGXX NAMES clang++ clang++-14)
if(CONSTRUCTOR_CLANGXX)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(PROMO_FUZZ_DEPS REQUIRED sdl2 SDL2_image libplist-2.0)
  set(_src
    ${CMAKE_CURRENT_LIST_DIR}/promo_answer_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/promo/more_games_answer.cpp
    ${PROJECT_SOURCE_DIR}/promo/more_game_any_image.cpp
    ${PROJECT_SOURCE_DIR}/engine/platform/plist.cpp
    ${PROJECT_SOURCE_DIR}/engine/platform/image.cpp
    ${PROJECT_SOURCE_DIR}/engine/platform/text_checks.cpp
    ${PROJECT_SOURCE_DIR}/engine/core/log.cpp)
  file(GLOB _headers ${PROJECT_SOURCE_DIR}/promo/*.h ${PROJECT_SOURCE_DIR}/engine/platform/*.h
       ${PROJECT_SOURCE_DIR}/engine/core/log.h)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/promo_answer_fuzz)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CONSTRUCTOR_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
            -I${PROJECT_SOURCE_DIR} ${PROMO_FUZZ_DEPS_CFLAGS} ${_src} ${PROMO_FUZZ_DEPS_LDFLAGS} -o ${_out}
    DEPENDS ${_src} ${_headers}
    COMMENT "Fuzz target for the promotion answer (clang)"
    VERBATIM)
  add_custom_target(promo_answer_fuzz ALL DEPENDS ${_out})
  set(_corpus ${CMAKE_CURRENT_LIST_DIR}/corpus/promo_answer)
  file(GLOB _seeds ${_corpus}/*)
  add_test(NAME PromoAnswerFuzz.SeedCorpus COMMAND ${_out} -rss_limit_mb=1024 -timeout=10 ${_seeds})
  set_tests_properties(PromoAnswerFuzz.SeedCorpus PROPERTIES TIMEOUT 120)
  # Finds go into the build folder's fuzz corpus, never into the seeds.
  add_custom_target(fuzz_promo_answer
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/promo_answer_corpus
    COMMAND ${_out} -max_total_time=60 -rss_limit_mb=1024 -timeout=10
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${CMAKE_CURRENT_BINARY_DIR}/promo_answer_corpus ${_corpus}
    DEPENDS promo_answer_fuzz
    USES_TERMINAL
    VERBATIM)
  if(NOT TARGET fuzz)
    add_custom_target(fuzz)
  endif()
  add_dependencies(fuzz fuzz_promo_answer)
else()
  message(STATUS "clang++ not found: the promotion answer's fuzz target is not built")
endif()
