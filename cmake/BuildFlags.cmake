# Flags of the whole build, set before any target.
#
# By default every program is built with Debian's hardening flags as dpkg-buildflags
# gives them with all its hardening features on (fortified functions, stack
# protector, read-only relocations with immediate binding), so the tests run what
# the package ships. A sanitizer build (make test-sanitize) takes AddressSanitizer
# and UndefinedBehaviorSanitizer instead, without fortified functions, which do
# not go together with ASan's checks of the same calls.
option(QEROMUX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QEROMUX_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
# Whether they were applied: the package's test expects them then.
set(QEROMUX_HARDENED OFF)

if(QEROMUX_SANITIZE)
    set(_sanitizers -fsanitize=address,undefined -fno-omit-frame-pointer)
    add_compile_options(${_sanitizers})
    add_link_options(${_sanitizers})
elseif(QEROMUX_HARDENING)
    find_program(QEROMUX_DPKG_BUILDFLAGS dpkg-buildflags)
    if(QEROMUX_DPKG_BUILDFLAGS)
        foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        ${QEROMUX_DPKG_BUILDFLAGS} --get ${kind}
                WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                OUTPUT_VARIABLE _debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
        endforeach()
        # As a Debian build passes them: before the flags of the build type.
        string(PREPEND CMAKE_C_FLAGS "${_debian_CPPFLAGS} ${_debian_CFLAGS} ")
        string(PREPEND CMAKE_CXX_FLAGS "${_debian_CPPFLAGS} ${_debian_CXXFLAGS} ")
        foreach(kind EXE MODULE SHARED)
            string(PREPEND CMAKE_${kind}_LINKER_FLAGS "${_debian_LDFLAGS} ")
        endforeach()
        set(QEROMUX_HARDENED ON)
    else()
        message(STATUS "dpkg-buildflags not found: built without Debian's hardening flags")
    endif()
endif()
