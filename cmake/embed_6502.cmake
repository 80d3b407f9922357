# Writes a C++ header holding the assembled 6502 programs: for each program
# its bytes (as acme wrote them, starting at the program's origin) and the
# values of its global symbols, as acme's symbol list gives them.
#
#   cmake -DPROGRAMS="name;..." -DDIR=<where name.bin and name.sym are>
#         -DOUTPUT=<header> -P embed_6502.cmake

set(text "// Made at build time from src/commodore/asm by acme; not to be edited.\n")
string(APPEND text "#pragma once\n\n#include <cstdint>\n\nnamespace mirvolt::viewer_code {\n")
foreach(name IN LISTS PROGRAMS)
  file(READ "${DIR}/${name}.bin" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND text "\nnamespace ${name} {\ninline constexpr uint8_t Bytes[] = {\n    ${bytes}\n};\n")
  string(APPEND text "namespace symbols {\n")
  file(STRINGS "${DIR}/${name}.sym" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*=[ \t]*\\$([0-9a-fA-F]+)")
      string(APPEND text "inline constexpr uint16_t ${CMAKE_MATCH_1} = 0x${CMAKE_MATCH_2};\n")
    endif()
  endforeach()
  string(APPEND text "}  // namespace symbols\n}  // namespace ${name}\n")
endforeach()
string(APPEND text "\n}  // namespace mirvolt::viewer_code\n")
# Written only when changed, so that an unchanged program builds nothing again.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
