# hvexport against real faults (damaged pages, locks, signals, full disks,
# size limits, closed pipes, odd directory entries), headless.
foreach(case damaged-page)
  add_test(NAME e2e.faults.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/faults_e2e.sh $<TARGET_FILE:hvtool>
                   $<TARGET_FILE:hvexport> ${case})
  set_tests_properties(e2e.faults.${case} PROPERTIES TIMEOUT 60)
endforeach()
