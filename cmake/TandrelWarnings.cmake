# Warnings and sanitizers shared by every target of the project.
add_library(tandrel_build_flags INTERFACE)
target_compile_options(tandrel_build_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  # -Wnull-dereference is left out: g++ 12 reports false positives inside
  # inlined standard-library stream code at -O2.
  -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(TANDREL_WARNINGS_AS_ERRORS)
  target_compile_options(tandrel_build_flags INTERFACE -Werror)
endif()
if(TANDREL_SANITIZE)
  target_compile_options(tandrel_build_flags INTERFACE
    -fsanitize=${TANDREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(tandrel_build_flags INTERFACE -fsanitize=${TANDREL_SANITIZE})
endif()
