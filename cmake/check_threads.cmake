# cmake -DSOURCE_DIR=... [-DSTAMP=...] [-DALLOWED=...] -P check_threads.cmake
# Threads start in one place: platform/executor.h (a pool, parts side by
# side, an ordered parallel map). This check reads every header and source
# under src/ outside src/platform and fails, naming the file and line, when
# one names what starts a thread of its own: std::thread (std::thread::id
# and std::thread::hardware_concurrency are no thread), std::jthread,
# std::async or pthread_create. Tests (*_test.cpp) may start threads of
# their own: a second writer, a signal sent while a walk runs.
#
# The list of files still allowed to start threads of their own was for
# the parts still being moved onto the executor; it is empty now, and should
# stay so. An entry no longer needed (the file is gone, or no longer names a
# thread) is a warning in the build and fails the test layers.threads.
# -DALLOWED=... gives another list (the check's own tests).
cmake_minimum_required(VERSION 3.25)
set(still_allowed "")
if(DEFINED ALLOWED)
  set(still_allowed ${ALLOWED})
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
set(faults "")
set(needed "")
foreach(file IN LISTS files)
  if(file MATCHES "^platform/" OR file MATCHES "_test\\.cpp$")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} lines
       REGEX "std::thread([^:]|$)|std::jthread|std::async|pthread_create")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*//")
      continue()  # a comment that names a thread starts none
    endif()
    if(file IN_LIST still_allowed)
      list(APPEND needed ${file})
    else()
      string(STRIP "${line}" line)
      string(APPEND faults "  src/${file}: ${line}\n")
    endif()
  endforeach()
endforeach()
set(stale "")
foreach(file IN LISTS still_allowed)
  if(NOT file IN_LIST needed)
    string(APPEND stale "  src/${file}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "A thread is started outside platform/executor.h:\n${faults}"
                      "Run the work on platform::ThreadPool, RunParts or OrderedMap.")
endif()
if(stale)
  # The build goes on (a stale entry starts no thread); the test fails.
  set(level FATAL_ERROR)
  if(STAMP)
    set(level WARNING)
  endif()
  message(${level} "Listed but starting no thread: remove from cmake/check_threads.cmake\n"
                   "${stale}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
