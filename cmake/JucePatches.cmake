# Changes to single framework headers, kept as patches in cmake/juce-patches/ and applied at
# configure time to copies in the build folder; the installed framework is never touched.
# Include it after find_package(JUCE). A target that calls morlith_use_patched_juce_headers()
# has the copies' folder first on its include path, so that an include written from the
# modules folder (#include <juce_audio_processors/format_types/juce_VST3Common.h>, as the
# plug-in wrappers write them) finds the patched copy. Each patch changes one header, named by
# its "+++ b/<path below the modules folder>" line.

option(MORLITH_PATCH_JUCE
       "Build the plug-in formats against the patched framework headers (cmake/juce-patches/); OFF builds against the installed headers unchanged"
       ON)

set(MORLITH_JUCE_PATCHES
    "${CMAKE_CURRENT_LIST_DIR}/juce-patches/vst3-input-mapping-by-reference.patch")
set(MORLITH_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")

function(morlith_apply_juce_patches)
    if(NOT JUCE_MODULES_DIR OR NOT IS_DIRECTORY "${JUCE_MODULES_DIR}")
        message(FATAL_ERROR "JUCE_MODULES_DIR is not set: include JucePatches.cmake after find_package(JUCE)")
    endif()
    find_program(MORLITH_PATCH_EXECUTABLE patch)
    if(NOT MORLITH_PATCH_EXECUTABLE)
        message(FATAL_ERROR "No 'patch' program (Debian package patch; tools/bootstrap.sh installs it)")
    endif()

    set(scratch_dir "${CMAKE_BINARY_DIR}/CMakeFiles/juce-patching")
    foreach(patch_file IN LISTS MORLITH_JUCE_PATCHES)
        file(STRINGS "${patch_file}" new_file_lines REGEX "^\\+\\+\\+ ")
        list(LENGTH new_file_lines count)
        if(NOT count EQUAL 1)
            message(FATAL_ERROR "${patch_file} must change exactly one file (it names ${count})")
        endif()
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" header "${new_file_lines}")
        set(original "${JUCE_MODULES_DIR}/${header}")
        if(NOT EXISTS "${original}")
            message(FATAL_ERROR "${patch_file} changes ${header}, which the framework at ${JUCE_MODULES_DIR} does not have")
        endif()

        # The patch must apply exactly: no fuzz, no offset guessing into another version's code.
        set(scratch "${scratch_dir}/${header}")
        get_filename_component(scratch_parent "${scratch}" DIRECTORY)
        file(MAKE_DIRECTORY "${scratch_parent}")
        file(REMOVE "${scratch}")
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
                "Update the patch for this version, or remove it from MORLITH_JUCE_PATCHES in "
                "cmake/JucePatches.cmake if this version has the change already.\n${output}")
        endif()

        # Copied only when it changed, so that configuring again rebuilds nothing.
        get_filename_component(patched_parent "${MORLITH_PATCHED_JUCE_DIR}/${header}" DIRECTORY)
        file(MAKE_DIRECTORY "${patched_parent}")
        file(COPY_FILE "${scratch}" "${MORLITH_PATCHED_JUCE_DIR}/${header}" ONLY_IF_DIFFERENT)
        set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
            "${original}" "${patch_file}")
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
