# The portable Quarn for Windows: a folder with quarn.exe, the Qt DLLs it loads, the windows
# platform plugin, the windowsvista style and the compiler's run-time DLLs, and a zip of it:
# <build>/Quarn-<version>-windows-x86_64.zip. Unzipped anywhere, it runs; its settings stay
# beside quarn.exe.
set(QUARN_PORTABLE_NAME Quarn-${PROJECT_VERSION})
set(QUARN_PORTABLE_DIR ${CMAKE_BINARY_DIR}/portable/${QUARN_PORTABLE_NAME})
set(QUARN_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/${QUARN_PORTABLE_NAME}-windows-x86_64.zip)

# The run-time DLLs of the compiler that built Qt and Quarn (the posix thread model).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE quarn_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_seh-1.dll
                OUTPUT_VARIABLE quarn_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
find_file(QUARN_WINPTHREAD_DLL libwinpthread-1.dll
          PATHS /usr/${QUARN_MINGW_TRIPLET}/lib /usr/x86_64-w64-mingw32/lib
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(QUARN_RUNTIME_DLLS ${quarn_libstdcxx} ${quarn_libgcc} ${QUARN_WINPTHREAD_DLL})
foreach(dll IN LISTS QUARN_RUNTIME_DLLS)
    if(NOT EXISTS "${dll}")
        message(FATAL_ERROR "The compiler's run-time DLL ${dll} is missing")
    endif()
endforeach()
# The folders a program built here loads its DLLs from under Wine: Qt's and the run-time's.
set(QUARN_WINE_DLL_DIRS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
foreach(dll IN LISTS QUARN_RUNTIME_DLLS)
    get_filename_component(dir ${dll} DIRECTORY)
    list(APPEND QUARN_WINE_DLL_DIRS ${dir})
endforeach()
list(REMOVE_DUPLICATES QUARN_WINE_DLL_DIRS)

add_custom_command(
    OUTPUT ${QUARN_PORTABLE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/portable
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUARN_PORTABLE_DIR}/platforms
            ${QUARN_PORTABLE_DIR}/styles
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quarn> $<TARGET_FILE:Qt6::Core>
            $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> ${QUARN_RUNTIME_DLLS}
            ${QUARN_PORTABLE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
            ${QUARN_PORTABLE_DIR}/platforms
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
            ${QUARN_PORTABLE_DIR}/styles
    # A smaller folder: the debug information stays in the build tree.
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${QUARN_PORTABLE_DIR}/quarn.exe
            ${QUARN_PORTABLE_DIR}/Qt6Core.dll ${QUARN_PORTABLE_DIR}/Qt6Gui.dll
            ${QUARN_PORTABLE_DIR}/Qt6Widgets.dll ${QUARN_PORTABLE_DIR}/libstdc++-6.dll
            ${QUARN_PORTABLE_DIR}/libgcc_s_seh-1.dll ${QUARN_PORTABLE_DIR}/libwinpthread-1.dll
            ${QUARN_PORTABLE_DIR}/platforms/qwindows.dll
            ${QUARN_PORTABLE_DIR}/styles/qwindowsvistastyle.dll
    COMMAND ${CMAKE_COMMAND} -E rm -f ${QUARN_PORTABLE_ZIP}
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/portable
            ${CMAKE_COMMAND} -E tar cf ${QUARN_PORTABLE_ZIP} --format=zip ${QUARN_PORTABLE_NAME}
    DEPENDS quarn
    COMMENT "Portable Quarn: ${QUARN_PORTABLE_ZIP}"
    VERBATIM)
add_custom_target(quarn_portable ALL DEPENDS ${QUARN_PORTABLE_ZIP})
