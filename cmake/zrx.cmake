# Helpers shared by the subsystem folders.
#
# Each subsystem folder's CMakeLists.txt declares itself and the subsystems it uses:
#
#   zrx_subsystem(<name> [USES <subsystem>...] [SOURCES <extra source>...])
#
#   zrx_subsystem(platform)
#   zrx_subsystem(stats USES kernel)
#
# The target zrx_<name> is one OBJECT library made from every .cc in the folder (main.cc
# excepted: it belongs to the executable alone), plus the extra (for example generated) SOURCES.
# USES is transitive: a subsystem also sees what the subsystems it uses see, because their headers
# include those. Used subsystems must come earlier in ZRX_SUBSYSTEMS (the root CMakeLists.txt).
#
# Headers are included by folder ("kernel/cpar.h"). The include path of zrx_<name> is a directory
# under the build tree holding one link per visible subsystem (itself and what it uses), plus the
# build folders of those subsystems for their generated headers. Including a header of a subsystem
# that is not declared fails to compile, so the layers stay as declared. To use another subsystem,
# add it to USES.

set(ZRX_WARNINGS -Wall -Wextra)
set_property(GLOBAL PROPERTY ZRX_OBJECT_LIBS "")

# The subsystems visible from <name>: itself and, transitively, what it uses.
function(zrx_visible_subsystems name out)
  get_property(visible GLOBAL PROPERTY ZRX_VISIBLE_${name})
  set(${out} ${visible} PARENT_SCOPE)
endfunction()

# Gives target the include path that shows the given subsystems (and their generated headers).
function(zrx_include_subsystems target view)
  set(dir ${PROJECT_BINARY_DIR}/include/${view})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(sub IN LISTS ARGN)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${sub} ${dir}/${sub} SYMBOLIC)
    target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/${sub})
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

function(zrx_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zrx_subsystem(${name}): unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(visible ${name})
  foreach(used IN LISTS arg_USES)
    get_property(known GLOBAL PROPERTY ZRX_VISIBLE_${used} SET)
    if(NOT known)
      message(FATAL_ERROR "zrx_subsystem(${name}): uses ${used}, which is not built before it "
                          "(check ZRX_SUBSYSTEMS)")
    endif()
    zrx_visible_subsystems(${used} used_visible)
    list(APPEND visible ${used_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY ZRX_VISIBLE_${name} ${visible})

  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cc$")
  list(APPEND srcs ${arg_SOURCES})
  if(NOT srcs)
    return()
  endif()
  add_library(zrx_${name} OBJECT ${srcs})
  zrx_include_subsystems(zrx_${name} ${name} ${visible})
  target_compile_options(zrx_${name} PRIVATE ${ZRX_WARNINGS})
  set_property(GLOBAL APPEND PROPERTY ZRX_OBJECT_LIBS zrx_${name})
  # Generated headers of the used subsystems must exist before this one compiles.
  foreach(used IN LISTS visible)
    if(TARGET zrx_${used} AND NOT used STREQUAL name)
      add_dependencies(zrx_${name} zrx_${used})
    endif()
  endforeach()
endfunction()

# Links every subsystem's objects (and what they need) into a binary, so that no registration
# made by a static object is dropped. By default the binary sees the whole tree, as the
# executables at the top do; with SEES it sees only the named subsystems (test binaries see
# their subsystem's layer).
function(zrx_link_all target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SEES")
  get_property(libs GLOBAL PROPERTY ZRX_OBJECT_LIBS)
  foreach(lib IN LISTS libs)
    # Linking an OBJECT library links all its objects; what the library itself links against
    # (target_link_libraries on it) comes along.
    target_link_libraries(${target} PRIVATE ${lib})
    if(NOT arg_SEES)
      # Generated headers come from the subsystems' build folders.
      target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},BINARY_DIR>)
    endif()
  endforeach()
  if(arg_SEES)
    zrx_include_subsystems(${target} ${target} ${arg_SEES})
  else()
    # The tree's root, also when the caller is another project (the fuzz build adds the tree).
    get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
    target_include_directories(${target} PRIVATE ${root})
  endif()
  target_compile_options(${target} PRIVATE ${ZRX_WARNINGS})
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS} m)
endfunction()
