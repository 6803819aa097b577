# Sanitizer builds: MORLITH_SANITIZER=address gives AddressSanitizer with
# UndefinedBehaviorSanitizer, MORLITH_SANITIZER=thread gives ThreadSanitizer,
# MORLITH_FUZZ=ON gives libFuzzer's coverage with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang only; the fuzz targets add the fuzzer's
# own main when they link). The flags apply to every target of the build,
# JUCE's modules included, so that the instrumented code and the framework
# agree on their layout.
#
# The nonnull-attribute check stays off: the framework copies empty memory
# blocks with memcpy (null pointers with a size of zero), which that check
# reports although nothing is read or written.
if(MORLITH_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "MORLITH_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(NOT MORLITH_SANITIZER STREQUAL "")
        message(FATAL_ERROR "MORLITH_FUZZ brings its own sanitizers; leave MORLITH_SANITIZER empty")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=nonnull-attribute -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(MORLITH_SANITIZER STREQUAL "address")
    set(_morlith_san_flags -fsanitize=address,undefined -fno-sanitize=nonnull-attribute -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(MORLITH_SANITIZER STREQUAL "thread")
    set(_morlith_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT MORLITH_SANITIZER STREQUAL "")
    message(FATAL_ERROR "MORLITH_SANITIZER must be empty, 'address' or 'thread'")
endif()

if(_morlith_san_flags)
    add_compile_options(${_morlith_san_flags})
    add_link_options(${_morlith_san_flags})
endif()
