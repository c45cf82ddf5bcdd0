# cmake -DINPUT=key.pem -DOUTPUT=file.cpp -DSYMBOL=ns::kName -P embed_public_key.cmake
#
# Writes a source that defines SYMBOL (a char array) as the text of the PEM
# public key INPUT. Anything but one PEM public key stops the build, so that
# a private key or a stray file can never be built into a program.
file(READ "${INPUT}" pem)
string(REPLACE "\r\n" "\n" pem "${pem}")
string(STRIP "${pem}" pem)
if(NOT pem MATCHES "^-----BEGIN PUBLIC KEY-----\n[A-Za-z0-9+/=\n]+\n-----END PUBLIC KEY-----$")
  message(FATAL_ERROR "${INPUT}: not a PEM public key")
endif()
string(REGEX MATCH "^(.*)::([A-Za-z_][A-Za-z0-9_]*)$" parts "${SYMBOL}")
if(NOT parts)
  message(FATAL_ERROR "SYMBOL must be namespace::name, not '${SYMBOL}'")
endif()
set(ns "${CMAKE_MATCH_1}")
set(name "${CMAKE_MATCH_2}")
get_filename_component(source_name "${INPUT}" NAME)
set(text "// Written by the build from ${source_name}; edit that file, not this one.\n")
string(APPEND text "namespace ${ns} {\n\n")
string(APPEND text "extern const char ${name}[];\n")
string(APPEND text "const char ${name}[] = R\"pem(${pem}\n)pem\";\n\n")
string(APPEND text "}  // namespace ${ns}\n")
file(WRITE "${OUTPUT}" "${text}")
