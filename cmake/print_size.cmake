# Says how large a built file came out: cmake -DFILE=PATH -P print_size.cmake
file(SIZE "${FILE}" size)
message(STATUS "${FILE}: ${size} bytes")
