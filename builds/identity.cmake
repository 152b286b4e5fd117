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
