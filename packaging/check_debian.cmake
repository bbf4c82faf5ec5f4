# The Debian package says what the project says: its version is project(VERSION) in
# CMakeLists.txt, and its long description has the words of the metainfo's description.
# Run from the source folder:  cmake -P packaging/check_debian.cmake
cmake_minimum_required(VERSION 3.25)

file(READ CMakeLists.txt cmakelists)
if(NOT cmakelists MATCHES "project\\(Quarn VERSION ([0-9.]+)")
    message(FATAL_ERROR "CMakeLists.txt: no project(Quarn VERSION ...)")
endif()
set(version "${CMAKE_MATCH_1}")

file(STRINGS debian/changelog first LIMIT_COUNT 1)
if(NOT first MATCHES "^quarn \\(([^)]+)\\) ")
    message(FATAL_ERROR "debian/changelog: first line '${first}' names no version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
    message(FATAL_ERROR "debian/changelog is at ${CMAKE_MATCH_1}, CMakeLists.txt at ${version}")
endif()

# Both texts as plain words: no markup, no list marks, no line breaks.
function(words text out)
    string(REGEX REPLACE "<[^>]*>" " " text "${text}")
    string(REGEX REPLACE "\n +\\* " " " text "${text}")
    string(REGEX REPLACE "\n \\.\n" " " text "${text}")
    string(REGEX REPLACE "[ \t\n]+" " " text "${text}")
    string(STRIP "${text}" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ packaging/io.github.quarn.Quarn.metainfo.xml.in metainfo)
string(REGEX MATCH "<description>(.*)</description>[ \n]*<launchable" _ "${metainfo}")
words("${CMAKE_MATCH_1}" from_metainfo)
string(REGEX MATCH "<summary>([^<]*)</summary>" _ "${metainfo}")
set(summary "${CMAKE_MATCH_1}")

file(READ debian/control control)
string(REGEX MATCH "\nDescription: ([^\n]*)\n((( [^\n]*)\n)*)" _ "${control}\n")
set(synopsis "${CMAKE_MATCH_1}")
words("\n${CMAKE_MATCH_2}" from_control)

if(NOT synopsis STREQUAL summary)
    message(FATAL_ERROR "debian/control's synopsis '${synopsis}' is not the metainfo's "
                        "summary '${summary}'")
endif()
if(NOT from_control STREQUAL from_metainfo)
    message(FATAL_ERROR "debian/control's description differs from the metainfo's:\n"
                        "control:  ${from_control}\nmetainfo: ${from_metainfo}")
endif()
message(STATUS "debian/ agrees with CMakeLists.txt (${version}) and the metainfo")
