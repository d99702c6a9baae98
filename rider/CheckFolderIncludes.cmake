cmake_minimum_required(VERSION 3.20)

# Fails when a file of rider/${FOLDER} includes a header of a rider/ folder outside ${ALLOWED}
# (the folder itself and the folders it builds on); writes ${STAMP} when all is well. Run by
# tavo_add_rider_folder (rider/CMakeLists.txt) before the folder's library builds.

set(_violations)
foreach(_file ${FILES})
    file(STRINGS ${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]rider/")
    foreach(_line ${_includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]rider/([^/\">]*).*$" "\\1" _included "${_line}")
        if(NOT _included IN_LIST ALLOWED)
            list(APPEND _violations "  ${_file}: ${_line}")
        endif()
    endforeach()
endforeach()

if(_violations)
    list(JOIN _violations "\n" _text)
    message(FATAL_ERROR "rider/${FOLDER} may include only rider/{${ALLOWED}}; a lower folder reaches "
        "a higher one through a seam instead (see rider/CMakeLists.txt):\n${_text}")
endif()
file(TOUCH ${STAMP})
