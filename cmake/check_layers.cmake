# cmake -DSOURCE_DIR=... [-DSTAMP=...] -P check_layers.cmake
# Reads every #include "folder/..." line under src/ and fails, naming the file
# and line, when a file reaches a layer that layers.cmake does not allow it.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
set(faults "")
foreach(layer IN LISTS HV_LAYERS)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src
       ${SOURCE_DIR}/src/${layer}/*.h ${SOURCE_DIR}/src/${layer}/*.cpp)
  foreach(file IN LISTS files)
    set(allowed ${layer} ${HV_LAYER_${layer}})
    if(file MATCHES "_test\\.cpp$")
      # A test may use any lower layer (the real record engine, say) and
      # what tests share.
      list(FIND HV_LAYERS ${layer} index)
      list(SUBLIST HV_LAYERS 0 ${index} below)
      list(APPEND allowed ${below} testing)
    endif()
    file(STRINGS ${SOURCE_DIR}/src/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      # A program's folder is a layer of its own: "apps/hvtool/...".
      if(line MATCHES "include[ \t]*\"(apps/[^/\"]+)/" OR line MATCHES "include[ \t]*\"([^/\"]+)/")
        set(target ${CMAKE_MATCH_1})
        if(target IN_LIST HV_LAYERS AND NOT target IN_LIST allowed)
          string(APPEND faults "  src/${file}: ${line}  (${layer} may not include ${target})\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "A layer includes a header of a layer it may not use:\n${faults}"
                      "The allowed folders are listed in cmake/layers.cmake.")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
