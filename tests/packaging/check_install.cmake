# Installs the build into PREFIX and checks what a desktop needs to find and start Quarn.
cmake_minimum_required(VERSION 3.25)
foreach(var IN ITEMS BUILD_DIR PREFIX APP_ID LIBDIR)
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

# The executable keeps its short name; everything a desktop matches to it carries the app id.
set(expected
    bin/quarn
    ${LIBDIR}/quarn/quarn-window
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/doc/Quarn/LICENSE
    share/man/man1/quarn.1
    share/bash-completion/completions/quarn
    share/zsh/site-functions/_quarn
    share/fish/vendor_completions.d/quarn.fish)
set(sizes 16 22 24 32 48 64 128 256)
foreach(size IN LISTS sizes)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}" OR IS_DIRECTORY "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The installed quarn loads its window from the installed tree: without a display it gets as far
# as the window's own message.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        "${PREFIX}/bin/quarn"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT output MATCHES "^quarn: no display to show the window on")
    message(FATAL_ERROR "the installed quarn did not reach its window (${result}): ${output}")
endif()
# Nothing installed looks into the build folder.
foreach(program IN ITEMS bin/quarn ${LIBDIR}/quarn/quarn-window)
    execute_process(COMMAND readelf -d "${PREFIX}/${program}" OUTPUT_VARIABLE dynamic)
    if(dynamic MATCHES "RUNPATH|RPATH")
        message(FATAL_ERROR "the installed ${program} keeps a run path:\n${dynamic}")
    endif()
endforeach()

# Each PNG is as large as the folder it sits in: width and height follow the IHDR tag.
foreach(size IN LISTS sizes)
    set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png")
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

# The desktop entry starts the installed program by name, names the installed icon and says
# that Quarn has one main window (with an X- key where the platform's tools predate the key).
file(STRINGS "${PREFIX}/share/applications/${APP_ID}.desktop" entry)
foreach(line IN ITEMS "Exec=quarn" "Icon=${APP_ID}")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "${APP_ID}.desktop lacks ${line}")
    endif()
endforeach()
if(NOT "SingleMainWindow=true" IN_LIST entry AND NOT "X-SingleMainWindow=true" IN_LIST entry)
    message(FATAL_ERROR "${APP_ID}.desktop lacks SingleMainWindow=true")
endif()

# The metainfo names the component and its launcher by the app id.
file(READ "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
foreach(text IN ITEMS "<id>${APP_ID}</id>"
                      "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    string(FIND "${metainfo}" "${text}" at)
    if(at LESS 0)
        message(FATAL_ERROR "metainfo lacks ${text}")
    endif()
endforeach()

# The LICENSE is the text of the licence the metainfo declares.
string(REGEX MATCH "<project_license>([^<]*)</project_license>" _ "${metainfo}")
set(declared "${CMAKE_MATCH_1}")
file(READ "${PREFIX}/share/doc/Quarn/LICENSE" license)
if(declared STREQUAL "MIT")
    set(marks "MIT License" "Permission is hereby granted, free of charge")
else()
    message(FATAL_ERROR "metainfo declares '${declared}'; teach this check its text")
endif()
foreach(mark IN LISTS marks)
    string(FIND "${license}" "${mark}" at)
    if(at LESS 0)
        message(FATAL_ERROR "LICENSE is not the ${declared} licence: lacks '${mark}'")
    endif()
endforeach()
