# The steps of `cmake --install` that CMake's own install rules cannot do;
# cmake/Install.cmake calls them from install(CODE), so they run when
# installing, where CMAKE_INSTALL_PREFIX is the prefix of that install. Each
# hands the files it writes on to the install manifest.

# A folder relative to the install prefix, or absolute; a leading ~ is the home
# folder.
function(_morlith_install_folder out folder)
    if(folder MATCHES "^~(/|$)")
        if("$ENV{HOME}" STREQUAL "")
            message(FATAL_ERROR "The install folder ${folder} starts with ~, but HOME is not set")
        endif()
        string(REGEX REPLACE "^~" "$ENV{HOME}" folder "${folder}")
    endif()
    if(NOT IS_ABSOLUTE "${folder}")
        set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Copies the built bundle into the VST3 folder: the environment variable
# MORLITH_VST3_INSTALL_DIR when it is set, else the configured folder. An
# earlier bundle of the same name there is removed first, so that no file of an
# older build stays inside it.
function(morlith_install_vst3_bundle bundle configured_folder)
    set(folder "${configured_folder}")
    if(NOT "$ENV{MORLITH_VST3_INSTALL_DIR}" STREQUAL "")
        set(folder "$ENV{MORLITH_VST3_INSTALL_DIR}")
    endif()
    _morlith_install_folder(folder "${folder}")

    if(NOT IS_DIRECTORY "${bundle}")
        message(FATAL_ERROR "No VST3 bundle at ${bundle}; build it first (cmake --build)")
    endif()

    get_filename_component(name "${bundle}" NAME)
    set(installed "$ENV{DESTDIR}${folder}/${name}")
    if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
        message(STATUS "Removing the earlier bundle: ${installed}")
        file(REMOVE_RECURSE "${installed}")
        if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
            message(FATAL_ERROR "Cannot remove the earlier bundle ${installed}")
        endif()
    endif()

    # file(INSTALL) adds DESTDIR itself and lists what it copies in the manifest.
    file(INSTALL DESTINATION "${folder}" TYPE DIRECTORY USE_SOURCE_PERMISSIONS FILES "${bundle}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# Writes the Standalone's desktop entry with the installed program's full
# path, so that the desktop's application menu starts it whether or not its
# folder is on the PATH.
function(morlith_install_desktop_entry template app_id bin_folder data_folder)
    _morlith_install_folder(exec "${bin_folder}/Morlith")
    _morlith_install_folder(folder "${data_folder}/applications")

    # The rules for Exec: a path with reserved characters is quoted, and inside
    # the quotes " ` $ \ take a backslash; then, as in every string value, each
    # backslash is doubled; % is written %%.
    if(exec MATCHES "[\n\r]")
        message(FATAL_ERROR "Cannot write a desktop entry for a program path with a line break: ${exec}")
    endif()
    if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
        set(exec "\"${exec}\"")
    endif()
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "%" "%%" MORLITH_DESKTOP_EXEC "${exec}")
    set(MORLITH_APP_ID "${app_id}")

    file(READ "${template}" entry)
    string(CONFIGURE "${entry}" entry @ONLY)

    set(file "$ENV{DESTDIR}${folder}/${app_id}.desktop")
    message(STATUS "Installing: ${file}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${folder}")
    file(WRITE "${file}" "${entry}")
    set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES};${file}" PARENT_SCOPE)
endfunction()
