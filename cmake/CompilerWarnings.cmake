# Warnings for our own code. Code that Qt generates (QML caches, type registrations) is left out,
# since we cannot fix what it warns about.
set(VELQUOR_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Wcast-align -Woverloaded-virtual -Wnull-dereference)

function(velquor_set_warnings target)
    target_compile_options(${target} PRIVATE ${VELQUOR_WARNING_FLAGS})
endfunction()

function(velquor_set_source_warnings)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${VELQUOR_WARNING_FLAGS})
endfunction()
