# Changes to the framework, kept as patches in cmake/juce-patches/ and applied at configure time
# to copies in the build folder; the installed framework is never touched. Include it after
# find_package(JUCE). Each patch changes one file, named by its "+++ b/<path below the modules
# folder>" line, and must apply exactly.
#
# Two kinds:
# - A header that the plug-in's wrappers include by its path below the modules folder
#   (#include <juce_audio_processors/format_types/juce_VST3Common.h>): its patched copy goes to
#   <build>/juce-patched, and a target that calls morlith_use_patched_juce_headers() has that
#   folder first on its include path.
# - A file of a module's own translation unit, which the module's .cpp includes by a relative
#   path (juce_gui_basics/native/juce_linux_Windowing.cpp): the whole module is copied to
#   <build>/juce-patched-modules with the file patched, and the module's files that include it
#   are compiled from the copy, for every target that links them: those of the module's own
#   target and of the targets named <module>_<kind> (juce_audio_plugin_client_VST3 compiles
#   juce_audio_plugin_client_VST3.cpp, which includes the VST3 wrapper,
#   juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp).

option(MORLITH_PATCH_JUCE
       "Build against the patched framework files (cmake/juce-patches/); OFF builds against the installed framework unchanged"
       ON)

set(MORLITH_JUCE_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/juce-patches/vst3-input-mapping-by-reference.patch")
set(MORLITH_JUCE_MODULE_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/juce-patches/vst3-state-tail-inside-state.patch")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(APPEND MORLITH_JUCE_MODULE_PATCHES
        "${CMAKE_CURRENT_LIST_DIR}/juce-patches/embedded-window-own-parent-position.patch")
endif()
set(MORLITH_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(MORLITH_PATCHED_JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-patched-modules")

# The file below the modules folder that a patch changes.
function(morlith_juce_patch_target patch_file out_var)
    file(STRINGS "${patch_file}" new_file_lines REGEX "^\\+\\+\\+ ")
    list(LENGTH new_file_lines count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "${patch_file} must change exactly one file (it names ${count})")
    endif()
    string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" changed "${new_file_lines}")
    if(NOT EXISTS "${JUCE_MODULES_DIR}/${changed}")
        message(FATAL_ERROR "${patch_file} changes ${changed}, which the framework at ${JUCE_MODULES_DIR} does not have")
    endif()
    set(${out_var} "${changed}" PARENT_SCOPE)
endfunction()

# Writes the installed file with the patch applied to destination (rewritten only when its
# content changes, so that configuring again rebuilds nothing).
function(morlith_write_patched_juce_file patch_file changed destination)
    set(original "${JUCE_MODULES_DIR}/${changed}")
    set(scratch "${CMAKE_BINARY_DIR}/CMakeFiles/juce-patching/${changed}")
    get_filename_component(scratch_parent "${scratch}" DIRECTORY)
    file(MAKE_DIRECTORY "${scratch_parent}")
    file(REMOVE "${scratch}")

    # No fuzz, no offset guessing into another version's code.
    execute_process(
        COMMAND "${MORLITH_PATCH_EXECUTABLE}" --batch --forward --fuzz=0 --reject-file=-
                --output=${scratch} --input=${patch_file} ${original}
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT EXISTS "${scratch}")
        message(FATAL_ERROR
            "The framework patch ${patch_file} does not apply exactly to ${original} "
            "(installed JUCE ${JUCE_VERSION}; the patches in cmake/juce-patches/ are made for "
            "Debian's juce-modules-source 7.0.5+ds-1). "
            "Update the patch for this version, or remove it from cmake/JucePatches.cmake "
            "if this version has the change already.\n${output}")
    endif()

    get_filename_component(destination_parent "${destination}" DIRECTORY)
    file(MAKE_DIRECTORY "${destination_parent}")
    file(COPY_FILE "${scratch}" "${destination}" ONLY_IF_DIFFERENT)
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${original}" "${patch_file}")
endfunction()

function(morlith_apply_juce_patches)
    if(NOT JUCE_MODULES_DIR OR NOT IS_DIRECTORY "${JUCE_MODULES_DIR}")
        message(FATAL_ERROR "JUCE_MODULES_DIR is not set: include JucePatches.cmake after find_package(JUCE)")
    endif()
    find_program(MORLITH_PATCH_EXECUTABLE patch)
    if(NOT MORLITH_PATCH_EXECUTABLE)
        message(FATAL_ERROR "No 'patch' program (Debian package patch; tools/bootstrap.sh installs it)")
    endif()

    foreach(patch_file IN LISTS MORLITH_JUCE_PATCHES)
        morlith_juce_patch_target("${patch_file}" header)
        morlith_write_patched_juce_file("${patch_file}" "${header}" "${MORLITH_PATCHED_JUCE_DIR}/${header}")
    endforeach()

    foreach(patch_file IN LISTS MORLITH_JUCE_MODULE_PATCHES)
        morlith_juce_patch_target("${patch_file}" changed)
        string(REGEX MATCH "^[^/]+" module "${changed}")

        # The module's other files as they are installed (the patched one is written apart, so
        # that copying again leaves it alone), then the module's targets compile the copy.
        string(REPLACE "${module}/" "" inside_module "${changed}")
        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${MORLITH_PATCHED_JUCE_MODULES_DIR}"
             PATTERN "${inside_module}" EXCLUDE)
        morlith_write_patched_juce_file("${patch_file}" "${changed}" "${MORLITH_PATCHED_JUCE_MODULES_DIR}/${changed}")

        # The module's target and its wrapper targets (juce_audio_plugin_client_VST3 and the
        # like), all made by find_package(JUCE) in this folder: each of their module files that
        # includes the patched file is compiled from the copy, and only those. A copy of a file
        # that includes none would compile the module's headers from two places, which a
        # compiler that tells the copies apart (clang) reads as redefinitions.
        get_property(targets DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
        list(FILTER targets INCLUDE REGEX "^${module}(_[A-Za-z0-9]+)?$")
        set(retargeted)
        foreach(target IN LISTS targets)
            get_target_property(sources ${target} INTERFACE_SOURCES)
            if(NOT sources)
                continue()
            endif()
            set(copied_sources)
            foreach(source IN LISTS sources)
                if(source MATCHES "^${JUCE_MODULES_DIR}/${module}/(.*)$" AND EXISTS "${source}")
                    set(inside "${CMAKE_MATCH_1}")
                    file(READ "${source}" text)
                    string(FIND "${text}" "#include \"${inside_module}\"" at)
                    if(NOT at EQUAL -1)
                        set(source "${MORLITH_PATCHED_JUCE_MODULES_DIR}/${module}/${inside}")
                    endif()
                endif()
                list(APPEND copied_sources "${source}")
            endforeach()
            if(NOT copied_sources STREQUAL sources)
                set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${copied_sources}")
                list(APPEND retargeted ${target})
            endif()
        endforeach()
        if(NOT retargeted)
            message(FATAL_ERROR "${patch_file} changes ${changed}, but no target compiles files of ${module}")
        endif()
    endforeach()
endfunction()

function(morlith_use_patched_juce_headers target)
    if(MORLITH_PATCH_JUCE)
        target_include_directories(${target} BEFORE PRIVATE "${MORLITH_PATCHED_JUCE_DIR}")
    endif()
endfunction()

if(MORLITH_PATCH_JUCE)
    morlith_apply_juce_patches()
endif()
