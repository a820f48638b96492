# cmake -DMANIFEST=<install_manifest.txt> -DOWN_FOLDER=share/murvane
#       [-DDESTDIR=<staging folder>] -P Uninstall.cmake
#
# Removes every file an install listed in MANIFEST, under DESTDIR when the
# install was staged there (the manifest leaves DESTDIR out), then the
# folders of the program's own tree (those whose path holds /OWN_FOLDER)
# that this left empty. Shared folders such as bin/ or share/applications/
# stay, and so do the users' settings.

if(NOT MANIFEST OR NOT OWN_FOLDER)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=<file> -DOWN_FOLDER=<folder> -P Uninstall.cmake")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (make install writes it)")
endif()

file(STRINGS "${MANIFEST}" installed)
set(folders)
foreach(listed IN LISTS installed)
  set(file "${DESTDIR}${listed}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

# Deepest first, so that a folder emptied by removing its own folders goes too.
list(REMOVE_DUPLICATES folders)
set(own)
foreach(folder IN LISTS folders)
  string(FIND "${folder}/" "/${OWN_FOLDER}/" at)
  while(NOT at EQUAL -1)
    list(APPEND own "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
    string(FIND "${folder}/" "/${OWN_FOLDER}/" at)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES own)
list(SORT own)
list(REVERSE own)
foreach(folder IN LISTS own)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing empty folder ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
