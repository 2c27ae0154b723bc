# Writes the bytes of one file as a comma-separated list of C integer literals,
# one trailing comma included, to be #included inside an array initialiser.
#
#   cmake -DINPUT=<file> -DOUTPUT=<file.inc> -P EmbedResource.cmake

file (READ "${INPUT}" hex HEX)
string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# 24 bytes (120 characters) per line.
string (REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file (WRITE "${OUTPUT}.tmp" "${bytes}\n")
file (COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file (REMOVE "${OUTPUT}.tmp")
