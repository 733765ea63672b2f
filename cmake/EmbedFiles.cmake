# Writes a C++ header that holds files as byte arrays, for a program that carries its resources
# inside it. Run as a script at build time (cmake -P), so that it works the same for a cross build:
#   cmake -DOUTPUT=<header> -DNAMESPACE=<ns> -DFILES=<name>=<path>,... -P EmbedFiles.cmake
# Each file becomes `inline constexpr std::string_view <name>`, its bytes exactly as they are.
set(text "#pragma once\n// Generated from the files under res/ by cmake/EmbedFiles.cmake; do not edit.\n\n")
string(APPEND text "#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
string(REPLACE "," ";" entries "${FILES}")
foreach(entry IN LISTS entries)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND text "\ninline constexpr char ${name}Bytes[] = {\n    ${bytes}'\\0'};\n")
  string(APPEND text "inline constexpr std::string_view ${name}{${name}Bytes, ${size}};\n")
endforeach()
string(APPEND text "\n}  // namespace ${NAMESPACE}\n")
# Rewritten only when it changes, so that a build after an unrelated edit compiles nothing more.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
