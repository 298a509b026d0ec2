# Warnings and sanitizers shared by every target of the project.
add_library(tandrel_build_flags INTERFACE)
target_compile_options(tandrel_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  # -Wnull-dereference is left out: g++ 12 reports false positives inside
  # inlined standard-library stream code at -O2.
  -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
# g++ 12 reports false -Wrestrict overlaps inside std::string's inlined
# copies at -O3 (the Release build); they are warnings of the library's
# own code, not of ours.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tandrel_build_flags INTERFACE -Wno-restrict)
endif()
if(TANDREL_WARNINGS_AS_ERRORS)
  target_compile_options(tandrel_build_flags INTERFACE -Werror)
endif()
if(TANDREL_SANITIZE)
  target_compile_options(tandrel_build_flags INTERFACE
    -fsanitize=${TANDREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(tandrel_build_flags INTERFACE -fsanitize=${TANDREL_SANITIZE})
endif()
