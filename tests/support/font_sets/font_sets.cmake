# Font sets: a private fontconfig configuration each, with only the fonts of
# the set and a desktop monospace font of its choice, so the tests of what a
# window draws run against fonts that no machine's own configuration picks.
# A test in a set whose font files are not installed skips: gui_test_main.cpp
# says "font not installed: ", which CTest reports as a skip.
#
# Each set: name, the desktop's monospace family, its sans-serif family, the
# families the set must have, the family the fixed-pitch choice must make, and
# the font files (globs) it holds.
set(CTL_FONT_FOLDER /usr/share/fonts/truetype CACHE PATH "Where the font packages of the font sets put their files")
set(ctl_fonts ${CTL_FONT_FOLDER})
set(ctl_font_sets
  "NotoSansMono|Noto Sans Mono|Noto Sans Mono|Noto Sans Mono|Noto Sans Mono|${ctl_fonts}/noto/NotoSansMono-*"
  "DejaVu|DejaVu Sans Mono|DejaVu Sans|DejaVu Sans,DejaVu Sans Mono|DejaVu Sans Mono|${ctl_fonts}/dejavu/DejaVuSans.ttf,${ctl_fonts}/dejavu/DejaVuSans-Bold.ttf,${ctl_fonts}/dejavu/DejaVuSansMono*"
  "Liberation|Liberation Mono|Liberation Sans|Liberation Sans,Liberation Mono|Liberation Mono|${ctl_fonts}/liberation/LiberationMono-*,${ctl_fonts}/liberation/LiberationSans-*"
  # Debian with imagemagick installed: Noto Sans Mono is the monospace font.
  "AllThree|Noto Sans Mono|DejaVu Sans|Noto Sans Mono,DejaVu Sans Mono,Liberation Mono|Noto Sans Mono|${ctl_fonts}/noto/NotoSansMono-*,${ctl_fonts}/dejavu/DejaVuSans*,${ctl_fonts}/liberation/Liberation*"
  # A desktop whose fixed font is set to a proportional one.
  "ProportionalMonospace|DejaVu Sans|DejaVu Sans|DejaVu Sans,Liberation Mono|Liberation Mono|${ctl_fonts}/dejavu/DejaVuSans.ttf,${ctl_fonts}/liberation/LiberationMono-*")

foreach(entry IN LISTS ctl_font_sets)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 set)
  list(GET fields 1 monospace)
  list(GET fields 2 sans)
  list(GET fields 3 families)
  list(GET fields 4 fixed)
  list(GET fields 5 files)
  string(REPLACE "," ";" files "${files}")
  set(dirs "")
  set(globs "")
  set(folders)
  foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    list(APPEND folders "${folder}")
    string(APPEND globs "      <glob>${file}</glob>\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    string(APPEND dirs "  <dir>${folder}</dir>\n")
  endforeach()
  string(STRIP "${dirs}" dirs)
  string(STRIP "${globs}" globs)
  set(dirs "  ${dirs}")
  set(globs "      ${globs}")
  set(cache ${CMAKE_BINARY_DIR}/font_sets/cache)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/fonts.conf.in ${CMAKE_BINARY_DIR}/font_sets/${set}/fonts.conf @ONLY)
  set_property(GLOBAL APPEND PROPERTY ctl_font_set_environments
    "${set}|FONTCONFIG_FILE=${CMAKE_BINARY_DIR}/font_sets/${set}/fonts.conf|CTL_FONT_SET_FAMILIES=${families}|CTL_FONT_SET_FIXED=${fixed}")
endforeach()

# ctl_font_tests(target FILTER gtest-filter [PROPERTIES...]): the cases of
# `target` that FILTER selects, once in each font set.
function(ctl_font_tests target)
  if(WIN32)
    return()  # fontconfig's sets mean nothing to Windows
  endif()
  cmake_parse_arguments(F "" "FILTER" "PROPERTIES" ${ARGN})
  get_property(environments GLOBAL PROPERTY ctl_font_set_environments)
  foreach(entry IN LISTS environments)
    string(REPLACE "|" ";" environment "${entry}")
    list(POP_FRONT environment set)
    set(name "${target}.fonts.${set}")
    add_test(NAME ${name} COMMAND ${target} --gtest_filter=${F_FILTER})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${environment}"
      SKIP_REGULAR_EXPRESSION "font not installed: "
      ${F_PROPERTIES})
  endforeach()
endfunction()
