# The part without Qt cross-built for 64-bit Windows with MinGW-w64 into build/windows, and its
# tests run under Wine as one entry of this build's tests. On by default when both are installed.
find_program(QUARN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(QUARN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUARN_WINE NAMES wine64 wine)
if(QUARN_MINGW_CXX AND QUARN_WINE)
    set(quarn_windows_default ON)
else()
    set(quarn_windows_default OFF)
endif()
option(QUARN_WINDOWS_TESTS "Cross-build the part without Qt for Windows and test it under Wine"
       ${quarn_windows_default})
if(NOT QUARN_WINDOWS_TESTS OR NOT QUARN_BUILD_TESTS)
    return()
endif()

include(ExternalProject)
set(QUARN_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(quarn_windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${QUARN_WINDOWS_DIR}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
        -DQUARN_QT=OFF
        -DQUARN_BUILD_BENCH=OFF
        -DQUARN_EXCHANGE_DIR=${QUARN_EXCHANGE_DIR}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${QUARN_WINDOWS_DIR} -j2
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL OFF)

# The Windows build's own tests, each program once under Wine in one prefix for the whole run.
add_test(NAME windows_tests
         COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${QUARN_WINDOWS_DIR} --output-on-failure
                 --no-tests=error -j2)
set_tests_properties(windows_tests PROPERTIES
    LABELS cross
    FIXTURES_REQUIRED quarn_linux_record
    FIXTURES_SETUP quarn_windows_record)

# Linux loads the file Windows wrote and finds it the same bytes as its own.
add_test(NAME record_exchange_linux_reads_windows
         COMMAND quarn_record_exchange_test --gtest_filter=Exchange.ReadOther)
set_tests_properties(record_exchange_linux_reads_windows PROPERTIES
    LABELS cross
    ENVIRONMENT "QUARN_EXCHANGE=${QUARN_EXCHANGE_DIR}"
    FIXTURES_REQUIRED quarn_windows_record)
