# tandrel_project_generator: synthetic dailies projects (bench/project_generator.h).
# Included from bench/ and tests/, whichever comes first defines it.
include_guard(GLOBAL)
add_library(tandrel_project_generator STATIC
  ${CMAKE_CURRENT_LIST_DIR}/project_generator.cpp)
target_include_directories(tandrel_project_generator PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tandrel_project_generator PRIVATE tandrel_build_flags)
