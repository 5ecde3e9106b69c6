# Helpers shared by the subsystem folders.

set(ZRX_WARNINGS -Wall -Wextra)
set_property(GLOBAL PROPERTY ZRX_OBJECT_LIBS "")

# One OBJECT library per subsystem folder, made from every .cc in it (main.cc excepted:
# it belongs to the executable alone). Extra generated sources may be passed after the name.
function(zrx_subsystem name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cc$")
  list(APPEND srcs ${ARGN})
  if(NOT srcs)
    return()
  endif()
  add_library(zrx_${name} OBJECT ${srcs})
  target_include_directories(zrx_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_options(zrx_${name} PRIVATE ${ZRX_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY ZRX_OBJECT_LIBS zrx_${name})
endfunction()

# Links every subsystem's objects (and what they need) into a binary.
function(zrx_link_all target)
  get_property(libs GLOBAL PROPERTY ZRX_OBJECT_LIBS)
  foreach(lib IN LISTS libs)
    # Linking an OBJECT library links all its objects, so no registration is dropped;
    # what the library itself links against (target_link_libraries on it) comes along.
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ZRX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS} m)
endfunction()
