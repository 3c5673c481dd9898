# Turns a file into C++ source holding its bytes. Run at build time as
#   cmake -DINPUT=file -DTEMPLATE=source.in -DOUTPUT=source.cpp -P embed_bytes.cmake
# The template receives the bytes as @EMBEDDED_BYTES@ (comma-separated hex literals) and their
# number as @EMBEDDED_SIZE@.
cmake_minimum_required(VERSION 3.25)
foreach(var INPUT TEMPLATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed_bytes.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR EMBEDDED_SIZE "${hex_length} / 2")
if(EMBEDDED_SIZE EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()

# Sixteen bytes to a line keeps the generated source readable (CMake's regular expressions have no
# counted repetition, hence the repeated pattern).
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " EMBEDDED_BYTES "${bytes}")
string(REGEX REPLACE "\n    $" "" EMBEDDED_BYTES "${EMBEDDED_BYTES}")
set(EMBEDDED_BYTES "    ${EMBEDDED_BYTES}")

# configure_file leaves the output untouched when nothing changed, so nothing recompiles.
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
