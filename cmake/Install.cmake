# What `cmake --install` puts where:
#
#   component vst3        the bundle Morlith.vst3 into MORLITH_VST3_INSTALL_DIR
#                         (lib/vst3 under the prefix; VST3 in the Windows cross
#                         build, whose prefix is then a "Common Files" folder)
#   component standalone  bin/Morlith, its desktop entry in share/applications
#                         and its icon in share/icons/hicolor (Linux only)
#
# MORLITH_VST3_INSTALL_DIR is relative to the install prefix or absolute; the
# environment variable of the same name, set when installing, takes its place,
# so that one build installs for the whole machine or for one user:
#
#   sudo cmake --install build
#   MORLITH_VST3_INSTALL_DIR=~/.vst3 cmake --install build --prefix ~/.local

include(GNUInstallDirs)

if(WIN32)
    set(_morlith_vst3_dir VST3)
else()
    set(_morlith_vst3_dir lib/vst3)
endif()

set(MORLITH_VST3_INSTALL_DIR "${_morlith_vst3_dir}" CACHE STRING
    "Folder that `cmake --install` puts Morlith.vst3 into: relative to the install prefix, or absolute")

set(MORLITH_APP_ID com.tavrin.Morlith)

# Every install ends by writing install_manifest*.txt into the build folder.
# After `sudo cmake --install build` that file belongs to root, and a later
# install as the user could not rewrite it; removing it first (the folder is
# the user's) lets the two follow each other in either order.
install(CODE "
    if(CMAKE_INSTALL_COMPONENT)
        file(REMOVE \"${CMAKE_BINARY_DIR}/install_manifest_\${CMAKE_INSTALL_COMPONENT}.txt\")
    else()
        file(REMOVE \"${CMAKE_BINARY_DIR}/install_manifest.txt\")
    endif()"
    ALL_COMPONENTS)

# The bundle is a folder the framework fills after linking; it is copied whole
# at install time, after the earlier copy is removed (cmake/InstallSteps.cmake).
install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/InstallSteps.cmake\")
    morlith_install_vst3_bundle(
        \"$<TARGET_GENEX_EVAL:Morlith_VST3,$<TARGET_PROPERTY:Morlith_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\"
        \"${MORLITH_VST3_INSTALL_DIR}\")"
    COMPONENT vst3)

if(TARGET Morlith_Standalone AND NOT WIN32 AND NOT APPLE)
    install(TARGETS Morlith_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT standalone)

    install(CODE "
        include(\"${PROJECT_SOURCE_DIR}/cmake/InstallSteps.cmake\")
        morlith_install_desktop_entry(\"${PROJECT_SOURCE_DIR}/plugin/linux/${MORLITH_APP_ID}.desktop.in\"
            \"${MORLITH_APP_ID}\" \"${CMAKE_INSTALL_BINDIR}\" \"${CMAKE_INSTALL_DATADIR}\")"
        COMPONENT standalone)

    # The icon is made from the committed artwork at build time (tools/CMakeLists.txt).
    if(TARGET morlith_icons)
        foreach(_size IN LISTS MORLITH_ICON_SIZES)
            install(FILES "${MORLITH_ICON_DIR}/Morlith-${_size}.png"
                    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps"
                    RENAME "${MORLITH_APP_ID}.png"
                    COMPONENT standalone)
        endforeach()
    else()
        message(STATUS "MORLITH_BUILD_TOOLS is off: the Standalone installs without its icon")
    endif()
endif()
