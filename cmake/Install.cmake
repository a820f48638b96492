# `make install`: the program, its run-time tree (without the files it
# writes, which an installed copy keeps per user), a desktop entry and the
# icon. Every rule is in the component "murvane", so that one component can
# be installed somewhere else with a manifest of its own (the suite does).
# `make uninstall` removes what the last install's manifest lists
# (cmake/Uninstall.cmake).

set(MURVANE_INSTALL_COMPONENT murvane)
# The generator draws the icon at this size (tools/generate_assets.cpp); the
# install test checks the installed icon against its folder's name.
set(MURVANE_ICON_SIZE 64)

install(TARGETS murvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT ${MURVANE_INSTALL_COMPONENT})

foreach(file IN LISTS MURVANE_RUNTIME_FILES)
  file(RELATIVE_PATH relative ${MURVANE_ASSETS} ${file})
  get_filename_component(folder ${relative} DIRECTORY)
  install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/murvane/${folder}
    COMPONENT ${MURVANE_INSTALL_COMPONENT})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/murvane.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT ${MURVANE_INSTALL_COMPONENT})
install(FILES ${MURVANE_ASSETS}/textures/icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${MURVANE_ICON_SIZE}x${MURVANE_ICON_SIZE}/apps
  RENAME murvane.png
  COMPONENT ${MURVANE_INSTALL_COMPONENT})

