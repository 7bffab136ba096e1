# hvexport against real faults (damaged pages, locks, signals, full disks,
# size limits, closed pipes, odd directory entries), headless and in tmux.
add_executable(hold_lock hold_lock.cpp)
target_link_libraries(hold_lock PRIVATE SQLite::SQLite3)
# Holds a program in the middle of writing an output (SIGSTOP).
add_executable(stop_mid_write stop_mid_write.cpp)

foreach(case damaged-page damaged-page-early-end lock-held lock-released signal-term signal-int signal-hup
             signal-tmux closing-lines-tmux full-disk size-limit stderr-closed
             missing-data-dir unreadable-data-dir not-regular missing-dictionary)
  add_test(NAME e2e.faults.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/faults_e2e.sh $<TARGET_FILE:hvtool>
                   $<TARGET_FILE:hvexport> ${case} $<TARGET_FILE:hold_lock>
                   $<TARGET_FILE:stop_mid_write>)
  set_tests_properties(e2e.faults.${case} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
# The signal cases walk 20000 records with the default workers.
set_tests_properties(e2e.faults.signal-term e2e.faults.signal-int e2e.faults.signal-hup
                     e2e.faults.signal-tmux PROPERTIES PROCESSORS 2)

# Snapshots while another program writes, and data files that may only be
# read: on a read-only medium, with an interrupted write left behind.
foreach(case writer-during-walk read-only-medium hot-journal log-without-index unwritable-file)
  add_test(NAME e2e.snapshot.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/snapshot_e2e.sh $<TARGET_FILE:hvtool>
                   $<TARGET_FILE:hvexport> ${case} $<TARGET_FILE:stop_mid_write>)
  set_tests_properties(e2e.snapshot.${case} PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
# The same walks held with four workers reading ahead of the text file.
foreach(case writer-during-walk unwritable-file)
  add_test(NAME e2e.snapshot.${case}-4-workers
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/snapshot_e2e.sh $<TARGET_FILE:hvtool>
                   $<TARGET_FILE:hvexport> ${case} $<TARGET_FILE:stop_mid_write>)
  set_tests_properties(e2e.snapshot.${case}-4-workers PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
                       ENVIRONMENT HELD_JOBS=4 PROCESSORS 4 LABELS threaded)
endforeach()

# Exports while another program writes without a pause (hvtool load's
# batches, or the sqlite3 shell's changes of every record) and asks for
# checkpoints of every kind: each text file one state the writer left, with
# HV_EXPORT_JOBS 1, 2 and 8. Run under the thread sanitizer too.
foreach(case append update)
  add_test(NAME e2e.concurrent.${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/concurrent_writer_e2e.sh $<TARGET_FILE:hvtool>
                   $<TARGET_FILE:hvexport> ${case})
  set_tests_properties(e2e.concurrent.${case} PROPERTIES TIMEOUT 180 PROCESSORS 4 LABELS threaded)
endforeach()

# hvtool salvage of a folder and of a file without its structure.
add_test(NAME e2e.salvage.folder-and-definition
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/salvage_e2e.sh $<TARGET_FILE:hvtool>)
set_tests_properties(e2e.salvage.folder-and-definition PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
