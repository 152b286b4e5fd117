# The product's named-resource table: each file listed here is embedded under its own name
# (today only "drag", the link button's icon), with the two lookups of DrellinResources.h.
# The table's source is generated from the files at configure time and regenerated when one
# of them changes.
set(DRELLIN_NAMED_RESOURCES drag)

set(resource_definitions "")
set(resource_lookups "")
foreach(name IN LISTS DRELLIN_NAMED_RESOURCES)
    set(file ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} hex HEX)
    file(SIZE ${file} size)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "(char) 0x\\1, " bytes "${hex}")
    string(APPEND resource_definitions
        "static const char ${name}Data[] = { ${bytes}0 };\nconst char* const ${name} = ${name}Data;\n")
    string(APPEND resource_lookups "    { \"${name}\", ${name}Data, ${size} },\n")
endforeach()

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/DrellinResources.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/DrellinResources.cpp @ONLY)
drellin_add_library(drellin_resources
    ${CMAKE_CURRENT_BINARY_DIR}/DrellinResources.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/DrellinResources.h)
