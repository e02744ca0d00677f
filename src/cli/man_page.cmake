# Writes the manual page of gpscard-cli from its own --help texts: the
# program's help through help2man, and every command's help in a COMMANDS
# section, so the page never tells other options than the program takes.
# Called as: cmake -DPROGRAM=... -DHELP2MAN=... -DVERSION=... -DEXAMPLES=... -DOUTPUT=...
#   -P man_page.cmake
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE program_help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
string(REGEX MATCH "Commands:\n(.*)\n\nGlobal options:" commands_block "${program_help}")
string(REGEX MATCHALL "\n  [a-z]+ " command_heads "\n${CMAKE_MATCH_1}")

set(include_text "[COMMANDS]\n")
foreach(head IN LISTS command_heads)
  string(STRIP "${head}" command)
  execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${command} --help failed")
  endif()
  # Only the command's own part: the global options stand once, above.
  string(REGEX REPLACE "\nGlobal options:\n.*" "" help "${help}")
  string(REPLACE "\\" "\\\\" help "${help}")
  # A line that starts with a dot or a quote would be a request to roff.
  string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "${help}")
  string(APPEND include_text ".SS ${command}\n.nf\n${help}\n.fi\n")
endforeach()
file(READ "${EXAMPLES}" examples_text)
string(APPEND include_text "${examples_text}")
string(APPEND include_text "[SEE ALSO]\ngpscard(1), the window program for the same cards.\n")
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(WRITE "${output_dir}/gpscard-cli.h2m" "${include_text}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
          "--name=read a GPS picture logger's memory card from the command line"
          "--version-string=${VERSION}" "--include=${output_dir}/gpscard-cli.h2m"
          "--output=${OUTPUT}" ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
