# Deployment settings: fixed per build, gathered into one generated header (DeploymentSettings.h).
set(VELQUOR_DEFAULT_SERVER_BASE_URL "https://signage.example.com" CACHE STRING
    "Management server address used until the operator stores another one")
set(VELQUOR_LEGACY_SERVER_HOST "old-signage.example.com" CACHE STRING
    "Host name that earlier installations stored; rewritten to the default address on load")
set(VELQUOR_FALLBACK_SETTINGS_PIN "4639" CACHE STRING
    "Settings PIN accepted while no PIN is stored on the device")
# The privacy-enhanced (no-cookie) embed service: the embedded player sets no tracking cookies.
set(VELQUOR_YOUTUBE_EMBED_ENDPOINT "https://www.youtube-nocookie.com/embed/" CACHE STRING
    "Address below which YouTube videos are embedded (the privacy-enhanced endpoint)")
set(VELQUOR_YOUTUBE_HOST "youtube.com" CACHE STRING "YouTube host name")
set(VELQUOR_YOUTUBE_SHORT_HOST "youtu.be" CACHE STRING "YouTube short-link host name")
set(VELQUOR_MAKER_WEB_ADDRESS "www.velquor.example" CACHE STRING
    "Maker's web address shown on the pairing screen, the splash and the watermark")

# The product's name as the screens show it: the window title, the splash, the pairing screen and the
# settings panel's header.
set(VELQUOR_BRAND_NAME "Velquor" CACHE STRING "Product name in Latin letters (settings panel header)")
set(VELQUOR_BRAND_NAME_ARABIC "فيلكور" CACHE STRING "Product name in Arabic (splash and pairing screen)")
set(VELQUOR_APPLICATION_TITLE "Velquor" CACHE STRING "Window title and the name the desktop shows")

set(VELQUOR_MEDIA_DOWNLOAD_LIMIT_MB "2048" CACHE STRING
    "Largest media download, in megabytes, when the server announces no length")
set(VELQUOR_MEDIA_FREE_SPACE_FLOOR_MB "256" CACHE STRING
    "Free space, in megabytes, that media downloads always leave on the volume of the cache")

foreach(_setting VELQUOR_MEDIA_DOWNLOAD_LIMIT_MB VELQUOR_MEDIA_FREE_SPACE_FLOOR_MB)
    if(NOT "${${_setting}}" MATCHES "^[0-9]+$")
        message(FATAL_ERROR "${_setting} must be a whole number of megabytes")
    endif()
endforeach()

string(LENGTH "${VELQUOR_FALLBACK_SETTINGS_PIN}" _pin_length)
if(NOT _pin_length EQUAL 4)
    message(FATAL_ERROR "VELQUOR_FALLBACK_SETTINGS_PIN must have exactly 4 characters")
endif()
