# Checks that the sources of one engine layer (or of a program) include only
# headers of their own layer and of the layers it may use. Run as a script:
#   cmake -DLAYER=<folder> -DALLOWED=<layer;layer> -DFILES=<file;file>
#         [-DSTAMP=<file>] -P CheckLayerIncludes.cmake
# LAYER is the folder checked, e.g. engine/bins or cli; ALLOWED names layers of
# engine/.
# An include of another layer, or of a header straight under engine/ (there is
# none: every header belongs to a layer's folder), stops with an error naming the file, the line
# and what the layer may use. STAMP is touched when every include is allowed.
cmake_minimum_required(VERSION 3.25)

set(allowed_folders ${ALLOWED})
if(LAYER MATCHES "^engine/(.+)$")
  list(APPEND allowed_folders "${CMAKE_MATCH_1}")
endif()
set(failures "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "\"engine/([^\"]*)\"" _ "${line}")
    set(included "${CMAKE_MATCH_1}")
    if(included MATCHES "^([^/]+)/")
      set(folder "${CMAKE_MATCH_1}")
    else()
      set(folder "")  # no layer
    endif()
    if(NOT folder OR NOT folder IN_LIST allowed_folders)
      string(APPEND failures "  ${file}: #include \"engine/${included}\"\n")
    endif()
  endforeach()
endforeach()

if(failures)
  if(ALLOWED)
    string(REPLACE ";" ", " uses "${ALLOWED}")
  else()
    set(uses "no other layer")
  endif()
  message(FATAL_ERROR
    "${LAYER}/ may include only its own headers and those of: ${uses}.\n"
    "These includes point elsewhere (see ARCHITECTURE.md for the layers):\n${failures}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
