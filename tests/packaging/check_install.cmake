# Installs the build into PREFIX and checks what a desktop needs to find and start Quarn.
cmake_minimum_required(VERSION 3.25)
foreach(var IN ITEMS BUILD_DIR PREFIX APPSTREAMCLI)
    if(NOT ${var})
        message(FATAL_ERROR "${var} not set or not found: '${${var}}'")
    endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(expected
    bin/quarn
    share/applications/quarn.desktop
    share/metainfo/io.github.quarn.Quarn.metainfo.xml
    share/icons/hicolor/scalable/apps/quarn.svg)
set(sizes 16 22 24 32 48 64)
foreach(size IN LISTS sizes)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/quarn.png)
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}" OR IS_DIRECTORY "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Each PNG is as large as the folder it sits in: width and height follow the IHDR tag.
foreach(size IN LISTS sizes)
    set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/quarn.png")
    file(READ "${png}" header OFFSET 12 LIMIT 12 HEX)
    math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REGEX REPLACE "^0x" "" side "${side}")
    string(LENGTH "${side}" digits)
    math(EXPR pad "8 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    string(TOLOWER "49484452${zeros}${side}${zeros}${side}" want)
    if(NOT header STREQUAL want)
        message(FATAL_ERROR "${png}: header ${header}, expected ${want}")
    endif()
endforeach()

# The desktop entry starts the installed program by name and names the installed icon.
file(STRINGS "${PREFIX}/share/applications/quarn.desktop" entry)
foreach(line IN ITEMS "Exec=quarn" "Icon=quarn")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "quarn.desktop lacks ${line}")
    endif()
endforeach()

# The metainfo against the installed tree: launchable desktop entry, icon, binary.
execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net --strict "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree failed:\n${output}")
endif()
message(STATUS "installed tree complete:\n${output}")
