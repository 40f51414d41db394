# The hardening Debian builds its packages with, taken from dpkg-buildflags
# (every feature on): stack protector, fortified C library calls, format
# checks, read-only relocations bound at start. Only those flags are taken; the
# build type keeps choosing optimisation and debug information. Sanitizer and
# fuzz builds bring their own instrumentation and go without; so does Windows.
if(CTL_HARDENING AND NOT WIN32 AND NOT CTL_SANITIZE AND NOT CTL_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(ctl_hardening_compile -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2)
  set(ctl_hardening_link -Wl,-z,relro -Wl,-z,now)
  find_program(CTL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(CTL_DPKG_BUILDFLAGS)
    set(ctl_hardening_compile)
    set(ctl_hardening_link)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                              ${CTL_DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag IN LISTS flags)
        if(flag MATCHES "^-Wl,-z,")
          list(APPEND ctl_hardening_link ${flag})
        elseif(flag MATCHES "^(-fstack-|-fcf-protection|-D_FORTIFY_SOURCE|-Wformat|-Werror=format)")
          list(APPEND ctl_hardening_compile ${flag})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES ctl_hardening_compile)
  endif()
  # The C library fortifies its calls only in an optimised build.
  foreach(flag IN LISTS ctl_hardening_compile)
    if(flag MATCHES "^-D_FORTIFY_SOURCE")
      add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;${flag}>")
    else()
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(${ctl_hardening_link})
endif()
