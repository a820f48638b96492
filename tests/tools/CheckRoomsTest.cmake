# Runs the rooms' include check on a small tree that breaks each rule once
# and keeps each once, and checks that it fails naming exactly the includes
# that break one. Run as `cmake -DCHECK=<CheckRooms.cmake> -DTREE=<tree> -P`.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${TREE} -P ${CHECK}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with forbidden includes:\n${out}")
endif()
set(refused
  "animator/model/Reaches.hpp: #include \"animator/view/Canvas.hpp\""
  "animator/model/Reaches.hpp: #include \"animator/files/SheetBrowser.hpp\""
  "animator/view/Draws.cpp: #include \"imgui.h\""
  "framework/ImGuiBinding.cpp: #include \"animator/model/Fine.hpp\"")
foreach(line ${refused})
  string(FIND "${out}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "not named: ${line}\n${out}")
  endif()
endforeach()
string(REGEX MATCHALL "animator/[a-z]+/[A-Za-z]+\\.[ch]pp: #include|framework/[A-Za-z]+\\.[ch]pp: #include" named "${out}")
list(LENGTH named count)
if(NOT count EQUAL 4)
  message(FATAL_ERROR "named ${count} includes, not the 4 that break a rule:\n${out}")
endif()
