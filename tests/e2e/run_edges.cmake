# The edges of a run: hvexport and stop signals from the first instruction
# to the hand-over, a run that exports nothing, and the numbers hvtool load
# refuses.

# hvexport and stop signals at the edges of its life: in the libraries'
# start-up code before main, after the last file while the hand-over is
# prepared, at the hand-over itself; and the dispositions and signal mask
# the next program receives. pause_at holds the process at the moment.
add_library(pause_at MODULE pause_at.cpp)
target_compile_options(pause_at PRIVATE -fno-sanitize=all)
target_link_options(pause_at PRIVATE -fno-sanitize=all)
target_link_libraries(pause_at PRIVATE ${CMAKE_DL_LIBS})
foreach(case start after-last-file after-last-file-no-program hand-over dispositions)
  add_test(NAME e2e.signals.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/signals_e2e.sh $<TARGET_FILE:hvtool>
                   $<TARGET_FILE:hvexport> $<TARGET_FILE:pause_at> ${case})
  set_tests_properties(e2e.signals.${case} PROPERTIES TIMEOUT 120)
endforeach()

# hvexport with a dictionary that defines none of the known data files
# usably: one plain line and exit 1; with one defined, a run that succeeded.
foreach(case empty-dictionary garbage-dictionary foreign-dictionary one-defined)
  add_test(NAME e2e.nothing-exported.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/nothing_exported_e2e.sh $<TARGET_FILE:hvtool>
                   $<TARGET_FILE:hvexport> ${case})
  set_tests_properties(e2e.nothing-exported.${case} PROPERTIES TIMEOUT 60)
endforeach()

# hvtool load and the numbers of its input: the sign and the width its
# picture writes, the type's range without a dialog, a bad value quoted to
# 80 bytes.
foreach(case sign width type-range long-value)
  add_test(NAME e2e.load-numbers.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/load_numbers_e2e.sh $<TARGET_FILE:hvtool>
                   ${case})
  set_tests_properties(e2e.load-numbers.${case} PROPERTIES TIMEOUT 60)
endforeach()
