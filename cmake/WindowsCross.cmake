# What a cross build for Windows (cmake/mingw-w64-x86_64.cmake) adds to JUCE's CMake package.
# Include it before find_package(JUCE) and call morlith_link_windows_image_libraries() after.
# morlith_add_windows_googletest() builds GoogleTest from Debian's sources for the target.

# JUCE's helper juceaide runs during the build (binary data, JuceHeader.h, the .rc file), so
# it has to be a build-machine program. Debian's JUCEConfig.cmake imports juce::juceaide only
# when no such target exists yet; defining it here points the build at the Linux one (or at
# another one given with -DJUCE_HOST_JUCEAIDE=...).
set(JUCE_HOST_JUCEAIDE /usr/lib/x86_64-linux-gnu/juce/juceaide CACHE FILEPATH
    "juceaide built for the build machine")
if(NOT EXISTS "${JUCE_HOST_JUCEAIDE}")
    message(FATAL_ERROR "No juceaide at ${JUCE_HOST_JUCEAIDE} (package juce-modules-source)")
endif()
if(NOT TARGET juce::juceaide)
    add_executable(juce::juceaide IMPORTED GLOBAL)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${JUCE_HOST_JUCEAIDE}")
endif()

if(NOT MORLITH_WIN_DEPS_PREFIX OR NOT EXISTS "${MORLITH_WIN_DEPS_PREFIX}/lib/libpng16.a"
   OR NOT EXISTS "${MORLITH_WIN_DEPS_PREFIX}/lib/libjpeg.a")
    message(FATAL_ERROR "Set MORLITH_WIN_DEPS_PREFIX to the prefix that tools/windows/build-deps.sh "
                        "prints (now: '${MORLITH_WIN_DEPS_PREFIX}')")
endif()

# Debian's JUCE has its bundled zlib, libpng and libjpeg removed and links the system ones on
# Linux only; for Windows the static builds of the same libraries are attached to the modules
# that include their headers, so every target using those modules compiles and links them.
function(morlith_link_windows_image_libraries)
    if(TARGET morlith_windows_image_libraries)
        return()
    endif()
    add_library(morlith_windows_image_libraries INTERFACE)
    target_include_directories(morlith_windows_image_libraries SYSTEM INTERFACE
        "${MORLITH_WIN_DEPS_PREFIX}/include")
    target_link_libraries(morlith_windows_image_libraries INTERFACE
        "${MORLITH_WIN_DEPS_PREFIX}/lib/libpng16.a"
        "${MORLITH_WIN_DEPS_PREFIX}/lib/libjpeg.a"
        "${ZLIB_LIBRARY}")
    target_link_libraries(juce_graphics INTERFACE morlith_windows_image_libraries)

    add_library(morlith_windows_zlib INTERFACE)
    target_include_directories(morlith_windows_zlib SYSTEM INTERFACE "${ZLIB_INCLUDE_DIR}")
    target_link_libraries(morlith_windows_zlib INTERFACE "${ZLIB_LIBRARY}")
    target_link_libraries(juce_core INTERFACE morlith_windows_zlib)
endfunction()

# GoogleTest for the target, from Debian's googletest sources (the host's libgtest is Linux code).
function(morlith_add_windows_googletest)
    if(TARGET GTest::gtest)
        return()
    endif()
    set(MORLITH_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (package googletest)")
    if(NOT EXISTS "${MORLITH_GOOGLETEST_SOURCE}/CMakeLists.txt")
        message(FATAL_ERROR "No GoogleTest sources at ${MORLITH_GOOGLETEST_SOURCE} (package googletest)")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${MORLITH_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
    # Included like the Linux build's system headers: our warning flags do not apply to them.
    set_target_properties(gtest PROPERTIES
        INTERFACE_SYSTEM_INCLUDE_DIRECTORIES $<TARGET_PROPERTY:gtest,INTERFACE_INCLUDE_DIRECTORIES>)
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
    endif()
endfunction()
