# Deployment settings: fixed per build, gathered into one generated header (DeploymentSettings.h).
set(VELQUOR_DEFAULT_SERVER_BASE_URL "https://signage.example.com" CACHE STRING
    "Management server address used until the operator stores another one")
set(VELQUOR_LEGACY_SERVER_HOST "old-signage.example.com" CACHE STRING
    "Host name that earlier installations stored; rewritten to the default address on load")
set(VELQUOR_FALLBACK_SETTINGS_PIN "4639" CACHE STRING
    "Settings PIN accepted while no PIN is stored on the device")
set(VELQUOR_YOUTUBE_EMBED_ENDPOINT "https://www.youtube.com/embed/" CACHE STRING
    "Address below which YouTube videos are embedded")
set(VELQUOR_YOUTUBE_HOST "youtube.com" CACHE STRING "YouTube host name")
set(VELQUOR_YOUTUBE_SHORT_HOST "youtu.be" CACHE STRING "YouTube short-link host name")
set(VELQUOR_MAKER_WEB_ADDRESS "www.velquor.example" CACHE STRING
    "Maker's web address shown on the pairing screen, the splash and the watermark")

string(LENGTH "${VELQUOR_FALLBACK_SETTINGS_PIN}" _pin_length)
if(NOT _pin_length EQUAL 4)
    message(FATAL_ERROR "VELQUOR_FALLBACK_SETTINGS_PIN must have exactly 4 characters")
endif()
