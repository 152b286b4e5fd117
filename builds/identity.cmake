# The plug-in's identity, defined once for every deliverable.
set(DRELLIN_PRODUCT_NAME      "Drellin")
set(DRELLIN_COMPANY_NAME      "Kalvex")
set(DRELLIN_VERSION           "1.0.1")
set(DRELLIN_MANUFACTURER_CODE "Kvex")
set(DRELLIN_PLUGIN_CODE       "Drln")
set(DRELLIN_BUNDLE_ID         "com.Kalvex.Drellin")
set(DRELLIN_AAX_IDENTIFIER    "com.Kalvex.Drellin")
set(DRELLIN_VST3_CATEGORIES   Fx Dynamics)
set(DRELLIN_AAX_CATEGORY      AAX_ePlugInCategory_Dynamics)
# The module and bundle name: Kalvex_Drellin.vst3
set(DRELLIN_MODULE_NAME       "${DRELLIN_COMPANY_NAME}_${DRELLIN_PRODUCT_NAME}")

# The maker's web site: the footer's logo and version text open it, the About box names it.
set(DRELLIN_MAKER_WEB_ADDRESS "https://www.kalvex-audio.com")

# The update server that the update check asks for the latest version, as scheme://host or
# scheme://host:port (http or https); the path of the request is fixed by the code. The product
# asks the maker's own server over HTTPS. A test build must point this at a loopback address
# (tools/test.sh does), so that nothing it runs ever reaches out of the machine; tools/install.sh
# passes the product's value explicitly, because both scripts share the build folder's cache.
set(DRELLIN_PRODUCT_UPDATE_SERVER "https://updates.kalvex-audio.com")
set(DRELLIN_UPDATE_SERVER "${DRELLIN_PRODUCT_UPDATE_SERVER}" CACHE STRING
    "Update server of the update check: scheme://host[:port]")

if(NOT DRELLIN_UPDATE_SERVER MATCHES "^(https?)://([A-Za-z0-9.-]+)(:([0-9]+))?/?$")
    message(FATAL_ERROR "DRELLIN_UPDATE_SERVER must read scheme://host[:port] with the scheme "
                        "http or https, not \"${DRELLIN_UPDATE_SERVER}\"")
endif()
set(DRELLIN_UPDATE_SERVER_SCHEME "${CMAKE_MATCH_1}")
set(DRELLIN_UPDATE_SERVER_HOST   "${CMAKE_MATCH_2}")
set(DRELLIN_UPDATE_SERVER_PORT   "${CMAKE_MATCH_4}")
if(DRELLIN_UPDATE_SERVER_PORT STREQUAL "")
    set(DRELLIN_UPDATE_SERVER_PORT 0)
elseif(DRELLIN_UPDATE_SERVER_PORT LESS 1 OR DRELLIN_UPDATE_SERVER_PORT GREATER 65535)
    message(FATAL_ERROR "DRELLIN_UPDATE_SERVER: port ${DRELLIN_UPDATE_SERVER_PORT} is out of range")
endif()
message(STATUS "Update server: ${DRELLIN_UPDATE_SERVER}")

# The build's processor as the About text names it: AVX2 only where the deliverable's
# processor setting asks for it (the Windows builds: /arch:AVX2 or -mavx2), plain x86-64
# otherwise. The toolchain is known only once the project is declared, so this is called from
# there (cmake/DrellinJuce.cmake), after the deliverable's file has set DRELLIN_TARGET_ARCH_FLAGS.
function(drellin_resolve_processor_name)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
        set(DRELLIN_PROCESSOR_NAME "ARM64" PARENT_SCOPE)
    elseif(DRELLIN_TARGET_ARCH_FLAGS MATCHES "AVX2|avx2")
        set(DRELLIN_PROCESSOR_NAME "x86-64 (AVX2)" PARENT_SCOPE)
    else()
        set(DRELLIN_PROCESSOR_NAME "x86-64" PARENT_SCOPE)
    endif()
endfunction()
