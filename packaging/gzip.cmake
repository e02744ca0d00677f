# gpscard_gzip(INPUT OUTPUT): OUTPUT is INPUT compressed at build time as
# Debian wants manual pages and changelogs: the best compression, and no
# name or time stamp inside, so that a build gives the same bytes again.
find_program(GPSCARD_GZIP gzip REQUIRED)
function(gpscard_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GPSCARD_GZIP} -9 -n -c ${input} > ${output}
    DEPENDS ${input}
    VERBATIM)
endfunction()
