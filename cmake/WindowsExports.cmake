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

# ctl_qt_core_without_exports(): static Qt Core marks one function of its own,
# qt_startup_hook, for export, and GNU ld exports every symbol so marked from
# a DLL, whatever its .def file says. The link library must export its twelve
# functions and nothing more, so every target here links a copy of Qt Core
# whose object lacks that mark (the object's directives hold nothing else).
function(ctl_qt_core_without_exports)
  get_target_property(core Qt6::Core IMPORTED_LOCATION_RELEASE)
  if(NOT core)
    get_target_property(core Qt6::Core IMPORTED_LOCATION)
  endif()
  set(member qcoreapplication.cpp.obj)
  set(folder ${CMAKE_BINARY_DIR}/qt-core-without-exports)
  get_filename_component(name ${core} NAME)
  set(copy ${folder}/${name})
  if(NOT EXISTS ${copy} OR ${core} IS_NEWER_THAN ${copy})
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${core} ${copy}.partial)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -s -j .drectve ${copy}.partial
      OUTPUT_VARIABLE directives COMMAND_ERROR_IS_FATAL ANY)
    # The directives are exactly ` -export:"qt_startup_hook"`, padded.
    set(hook "Contents of section .drectve:\n 0000 202d6578 706f7274 3a227174 5f737461 [^\n]*\n 0010 72747570 5f686f6f 6b220000 ")
    if(NOT directives MATCHES "${member}:[^\n]*\n\n${hook}")
      message(FATAL_ERROR "${core}: ${member} no longer holds just the export mark this build removes")
    endif()
    execute_process(COMMAND ${CMAKE_AR} x ${copy}.partial ${member} WORKING_DIRECTORY ${folder}
      COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section .drectve ${folder}/${member} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_AR} r ${copy}.partial ${member} WORKING_DIRECTORY ${folder}
      COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${folder}/${member})
    file(RENAME ${copy}.partial ${copy})
  endif()
  set_target_properties(Qt6::Core PROPERTIES IMPORTED_LOCATION_RELEASE ${copy} IMPORTED_LOCATION ${copy})
endfunction()
