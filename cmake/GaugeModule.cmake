# add_gauge_module(NAME SOURCES file... [LIBRARIES lib...])
#
# Builds gauge module NAME as NAME.so in the module folder: the given sources,
# the shared gauge skeleton, the import table and the module's bitmaps painted
# at build time. Only Linkage, ImportTable and the bitmaps are exported.
function(add_gauge_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    set(bitmaps_cpp ${CMAKE_CURRENT_BINARY_DIR}/${name}_bitmaps.cpp)
    add_custom_command(
        OUTPUT ${bitmaps_cpp}
        COMMAND bitmap_painter ${name} ${bitmaps_cpp}
        DEPENDS bitmap_painter
        COMMENT "Painting the bitmaps of ${name}")
    add_library(${name} SHARED
        ${ARG_SOURCES}
        ${bitmaps_cpp}
        ${PROJECT_SOURCE_DIR}/host/gauge_skeleton.cpp
        ${PROJECT_SOURCE_DIR}/host/module_imports.cpp)
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${PANEL_MODULE_DIR})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/host)
    target_link_libraries(${name} PRIVATE panel_platform ${ARG_LIBRARIES})
    # Sanitizer runtimes come with the program that loads the module.
    if(NOT PANEL_SANITIZE AND NOT PANEL_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
