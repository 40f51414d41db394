# ctl_def_file(target map dll): the exports of a Windows DLL, listed in a .def
# file made from the version script `map` that Linux links with, so that each
# exported name is written once.
function(ctl_def_file target map dll)
  file(STRINGS ${map} entries REGEX "^[ \t]*[A-Za-z_][A-Za-z0-9_]*;")
  set(exports "")
  foreach(entry IN LISTS entries)
    string(STRIP "${entry}" name)
    if(name)
      string(APPEND exports "  ${name}\n")
    endif()
  endforeach()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${dll}\nEXPORTS\n${exports}" @ONLY)
  target_sources(${target} PRIVATE ${def})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${map})
endfunction()
