# Sanitizer builds: MORLITH_SANITIZER=address gives AddressSanitizer with
# UndefinedBehaviorSanitizer, MORLITH_SANITIZER=thread gives ThreadSanitizer.
# The flags apply to every target of the build, JUCE's modules included, so
# that the instrumented code and the framework agree on their layout.
if(MORLITH_SANITIZER STREQUAL "address")
    set(_morlith_san_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(MORLITH_SANITIZER STREQUAL "thread")
    set(_morlith_san_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT MORLITH_SANITIZER STREQUAL "")
    message(FATAL_ERROR "MORLITH_SANITIZER must be empty, 'address' or 'thread'")
endif()

if(_morlith_san_flags)
    add_compile_options(${_morlith_san_flags})
    add_link_options(${_morlith_san_flags})
endif()
