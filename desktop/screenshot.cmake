# One screenshot of the game, made headless: runs PROGRAM with the flags in RUN (a string) and
# copies the last picture it wrote to OUT.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/shots)
separate_arguments(run_args UNIX_COMMAND "${RUN}")
execute_process(
  COMMAND ${PROGRAM} --headless --no-external --size 1280x720 --seed 3 --data-dir ${WORK}/data
          --screenshots ${WORK}/shots ${run_args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game exited with ${rc} making ${OUT}\n${out}\n${err}")
endif()
file(GLOB shots ${WORK}/shots/*.png)
if(NOT shots)
  message(FATAL_ERROR "the game wrote no screenshot for ${OUT}\n${out}\n${err}")
endif()
list(SORT shots)  # named by frame number, zero-padded
list(GET shots -1 last)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(COPY_FILE ${last} ${OUT})
file(REMOVE_RECURSE ${WORK})
