# Writes the manual page of diskformatter-cli from the program's own help
# texts, so the page and `--help` can never say different things.
#
#   cmake -DCLI=path/to/diskformatter-cli -DOUT=diskformatter-cli.1
#         -DVERSION=x.y -P cli_man.cmake
#
# The main help names the commands (lines "  NAME  summary" under
# "Commands:"); each command's own `--help` becomes a subsection. Help texts
# are kept as they are printed (preformatted), only escaped for roff.

function(zt_roff_escape in out)
  string(REPLACE "\\" "\\e" text "${in}")
  # A line that starts with a dot or an apostrophe would be read as a request.
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(zt_run_help out)
  execute_process(COMMAND ${CLI} ${ARGN} --help
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${rc})")
  endif()
  string(REGEX REPLACE "\n+$" "" text "${text}")
  # Semicolons would split CMake lists; they travel as a placeholder.
  string(REPLACE ";" "@ZT_SEMICOLON@" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

zt_run_help(main)
string(FIND "${main}" "\nCommands:\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the main help lists no commands")
endif()
string(SUBSTRING "${main}" 0 ${at} synopsis)
math(EXPR after "${at} + 11")
string(SUBSTRING "${main}" ${after} -1 rest)
string(FIND "${rest}" "\n\n" end)
string(SUBSTRING "${rest}" 0 ${end} command_lines)
math(EXPR end "${end} + 2")
string(SUBSTRING "${rest}" ${end} -1 global_help)

string(REPLACE "\n" ";" command_lines "${command_lines}")
set(commands)
foreach(line IN LISTS command_lines)
  if(line MATCHES "^  ([a-z][a-z-]*) +(.*)$")
    list(APPEND commands "${CMAKE_MATCH_1}")
    set(summary_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endif()
endforeach()

string(REGEX REPLACE "\n+$" "" synopsis "${synopsis}")
zt_roff_escape("${synopsis}" synopsis)

# The rest of the main help is blocks split by blank lines; the blocks headed
# "Global options:", "Settings:" and "Exit codes:" become sections of their own.
zt_roff_escape("${global_help}" global_help)
string(REPLACE "\n\n" ";" blocks "${global_help}")
set(options_text)
set(settings_text)
set(exit_text)
set(other_text)
foreach(block IN LISTS blocks)
  if(block MATCHES "^Global options:\n(.*)$")
    string(APPEND options_text "${CMAKE_MATCH_1}\n")
  elseif(block MATCHES "^Settings[^\n]*:\n(.*)$")
    string(APPEND settings_text "${CMAKE_MATCH_1}\n")
  elseif(block MATCHES "^Exit codes:(.*)$")
    string(STRIP "${CMAKE_MATCH_1}" text)
    string(APPEND exit_text "${text}\n")
  else()
    string(APPEND other_text "${block}\n\n")
  endif()
endforeach()

set(page ".TH DISKFORMATTER-CLI 1 \"\" \"Zelvaran Tessaly ${VERSION}\" \"User Commands\"
.SH NAME
diskformatter-cli \\- list MBR disks, create and format FAT32 and NTFS partitions
.SH SYNOPSIS
.nf
${synopsis}
.fi
.SH DESCRIPTION
.B diskformatter-cli
lists the disks of the machine or disk image files with their MBR partitions and
unallocated gaps, formats a partition to FAT32, NTFS or exFAT with its own formatters,
and creates primary and logical partitions in a gap and formats them.
It is the command-line front end of
.BR diskformatter (1)
and shares its core.
")
if(other_text)
  string(APPEND page ".PP\n.nf\n${other_text}.fi\n")
endif()
foreach(section OPTIONS:options_text ENVIRONMENT:settings_text "EXIT STATUS:exit_text")
  string(REPLACE ":" ";" pair "${section}")
  list(GET pair 0 title)
  list(GET pair 1 var)
  if(${var})
    # The help indents these blocks by two; the section heading does that now.
    # (Line by line: CMake's "^" also matches after every earlier match.)
    string(REPLACE "\n" ";" lines "${${var}}")
    set(body)
    foreach(line IN LISTS lines)
      if(line MATCHES "^  (.*)$")
        set(line "${CMAKE_MATCH_1}")
      endif()
      if(body OR NOT line STREQUAL "")
        string(APPEND body "${line}\n")
      endif()
    endforeach()
    string(REGEX REPLACE "\n+$" "" body "${body}")
    string(APPEND page ".SH ${title}\n.nf\n${body}\n.fi\n")
  endif()
endforeach()
string(APPEND page ".SH COMMANDS\n")
foreach(command IN LISTS commands)
  zt_run_help(help ${command})
  zt_roff_escape("${help}" help)
  zt_roff_escape("${summary_${command}}" summary)
  string(APPEND page ".SS ${command}
${summary}
.PP
.nf
${help}
.fi
")
endforeach()
string(APPEND page ".SH SEE ALSO
.BR diskformatter (1),
.BR feedback (1),
.BR sfdisk (8),
.BR fsck.fat (8),
.BR ntfs-3g (8)
")
string(REPLACE "@ZT_SEMICOLON@" ";" page "${page}")
file(WRITE ${OUT} "${page}")
