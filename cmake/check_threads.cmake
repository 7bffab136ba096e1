# cmake -DSOURCE_DIR=... [-DSTAMP=...] -P check_threads.cmake
# Threads start in one place: platform/executor.h (a pool, parts side by
# side, an ordered parallel map). This check reads every header and source
# under src/ outside src/platform and fails, naming the file and line, when
# one names what starts a thread of its own: std::thread (std::thread::id
# and std::thread::hardware_concurrency are no thread), std::jthread,
# std::async or pthread_create. Tests (*_test.cpp) may start threads of
# their own: a second writer, a signal sent while a walk runs.
#
# The files still allowed are those whose replacement is under way. The list
# must shrink to empty, and the check fails for an entry that is no longer
# needed (the file is gone, or no longer names a thread), so that it does:
# the change that moves a file's threads onto the executor (or removes the
# file) removes its line here.
cmake_minimum_required(VERSION 3.25)
set(still_allowed)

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
foreach(file IN LISTS still_allowed)
  if(NOT file IN_LIST needed)
    string(APPEND faults "  src/${file}: allowed in cmake/check_threads.cmake, but starts no "
                         "thread (any more): remove it from the list\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "A thread is started outside platform/executor.h:\n${faults}"
                      "Run the work on platform::ThreadPool, RunParts or OrderedMap.")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
