# Runs the program headless with the scripted child playing by one way of input (MODE), at 16:9
# and at 9:16: from the pack menu it finishes pictures up to a prize, opens the gift and visits
# the garage, with no error logged.
include(${CMAKE_CURRENT_LIST_DIR}/run_checked.cmake)
set(frames 25000)
foreach(size 1280x720 720x1280)
  set(work ${WORK}/${size})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/data)
  run_checked("${MODE} at ${size}: " all --headless --autoplay --autoplay-input ${MODE} --seed 11 --size ${size}
              --frames ${frames} --no-external --log-level info --data-dir ${work}/data)
  string(REGEX MATCHALL "Autoplay: item finished" finished "${all}")
  list(LENGTH finished count)
  if(count LESS 5)
    message(FATAL_ERROR "${MODE} at ${size}: the scripted child finished only ${count} pictures in ${frames} frames")
  endif()
  foreach(scene PrizeScene CarScene)
    string(FIND "${all}" "Scene '${scene}' loaded" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${MODE} at ${size}: the scripted child never reached ${scene}")
    endif()
  endforeach()
endforeach()
