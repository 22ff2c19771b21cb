# `cmake --install BUILD [--prefix DIR]` lays the panel out like a Linux
# program:
#   bin/panelhost
#   lib/panelhost/libpanel_platform.so   the platform library
#   lib/panelhost/modules/*.so           the gauge modules
#   share/panelhost/                     the data folder: Sound/, demo/, the default layout glider.panel
#   share/panelhost/examples/            the example scripts, layouts and waypoints
#   share/man/man1/panelhost.1.gz        the man page
#   share/bash-completion/completions/panelhost
#   share/doc/panelhost/                 the guides, with the navigator's pictures
# The host finds the modules and the data folder from its own place in bin/;
# run paths from $ORIGIN find the platform library.
set(PANEL_INSTALL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/panelhost)

if(TARGET panelhost)
    set_target_properties(panelhost PROPERTIES INSTALL_RPATH "$ORIGIN/../${PANEL_INSTALL_LIB_DIR}")
    install(TARGETS panelhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS panel_platform LIBRARY DESTINATION ${PANEL_INSTALL_LIB_DIR})
foreach(module routica_nav w27_vario w27_turn w27_airspeed tavo6)
    if(TARGET ${module})
        set_target_properties(${module} PROPERTIES INSTALL_RPATH "$ORIGIN/..")
        install(TARGETS ${module} LIBRARY DESTINATION ${PANEL_INSTALL_MODULE_DIR})
    endif()
endforeach()
# The build's data folder, without the settings file a host run wrote there.
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${PANEL_INSTALL_DATA_DIR}
        PATTERN "panelhost.settings*" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/examples/glider.panel DESTINATION ${PANEL_INSTALL_DATA_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${PANEL_INSTALL_DATA_DIR}/examples)

# The manual: the man page, bash completion, and the guides with the
# navigator's pictures.
set(PANEL_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/panelhost)
if(TARGET man_page)
    install(FILES ${PANEL_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/panelhost.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME panelhost)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/navigator.md
              ${PROJECT_SOURCE_DIR}/docs/waypoints.md ${PROJECT_SOURCE_DIR}/docs/script-language.md
              ${PROJECT_SOURCE_DIR}/docs/panel-layout.md
        DESTINATION ${PANEL_INSTALL_DOC_DIR})
if(TARGET navigator_pictures)
    install(FILES ${PANEL_NAVIGATOR_PICTURES} DESTINATION ${PANEL_INSTALL_DOC_DIR}/navigator)
endif()
