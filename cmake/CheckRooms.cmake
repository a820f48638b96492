# Checks the rooms' include rules over the program's sources and fails,
# naming every file, line and include that breaks one:
# - the animator's rooms stand in the order below; a room includes only
#   rooms before it (model includes no view, files or panel; files no view;
#   import no files...);
# - the UI library is included by the panel room and by the framework's
#   binding to it (its ImGui* files) only;
# - the framework includes nothing of the animator or of the states.
# Run as `cmake -DSOURCE_DIR=<repository>/src -P CheckRooms.cmake`; the build
# runs it on every build (the `rooms` target).
cmake_minimum_required(VERSION 3.16)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckRooms: SOURCE_DIR is not set")
endif()

set(rooms model import files view export edit panel)
string(REPLACE ";" ", " order "${rooms}")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.hpp)
list(SORT sources)
set(broken "")

foreach(source ${sources})
  # The room of the file: framework, states, or animator/<room>.
  set(room "")
  set(index -1)
  if(source MATCHES "^animator/([^/]+)/")
    set(room ${CMAKE_MATCH_1})
    list(FIND rooms ${room} index)
    if(index LESS 0)
      string(APPEND broken "  ${source}: in animator/${room}, which is not a room (${order})\n")
      continue()
    endif()
  elseif(source MATCHES "^framework/")
    set(room framework)
  endif()
  get_filename_component(name ${source} NAME)

  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(NOT line MATCHES "include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    set(why "")
    if(included MATCHES "^imgui" AND NOT room STREQUAL "panel" AND
       NOT (room STREQUAL "framework" AND name MATCHES "^ImGui"))
      set(why "only the panel room and the framework's ImGui binding include the UI library")
    elseif(room STREQUAL "framework" AND included MATCHES "^(animator|states)/")
      set(why "the framework includes nothing of the animator or the states")
    elseif(index GREATER_EQUAL 0 AND included MATCHES "^states/")
      set(why "a room of the animator includes no state")
    elseif(index GREATER_EQUAL 0 AND included MATCHES "^animator/([^/]+)/")
      set(target ${CMAKE_MATCH_1})
      list(FIND rooms ${target} targetIndex)
      if(targetIndex GREATER index)
        set(why "${room} comes before ${target}: a room includes only rooms before it (${order})")
      elseif(targetIndex LESS 0)
        set(why "animator/${target} is not a room")
      endif()
    endif()
    if(why)
      string(APPEND broken "  ${source}: #include \"${included}\": ${why}\n")
    endif()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "Includes that break the rooms' rules:\n${broken}")
endif()
