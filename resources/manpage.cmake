# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the manual page from the program's own --help, so that the page and
# the help cannot drift apart:
#
#   cmake -DPROGRAM=... -DTEMPLATE=tallowmere.1.in -DOUTPUT=tallowmere.1
#         -DVERSION=1.0.0 -DDATE=2026-12-13 -P manpage.cmake
#
# The help is the one QCommandLineParser writes: a usage line, the
# description's paragraphs, then "Options:" with one row per option, names
# and text in two columns, long texts wrapped onto indented lines. Anything
# else stops the build, so that a new kind of help is noticed rather than
# printed wrong.
cmake_minimum_required(VERSION 3.22)

foreach(name PROGRAM TEMPLATE OUTPUT VERSION DATE)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "manpage.cmake needs -D${name}=...")
    endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --help
    OUTPUT_VARIABLE help ERROR_VARIABLE help_error RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT help_error STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help ended with ${status}: ${help_error}")
endif()

# roff_text(VAR TEXT): TEXT as roff shows it literally. A dash that starts a
# word is an option and gets the minus sign; a dash inside a word (Half-Life)
# stays a hyphen.
function(roff_text var text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|[ (])--" "\\1\\\\-\\\\-" text "${text}")
    string(REGEX REPLACE "(^|[ (])-" "\\1\\\\-" text "${text}")
    # A line that starts with a dot or an apostrophe would be a request.
    string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(synopsis "")
set(description "")
set(options "")
set(part "usage")
set(paragraph_open FALSE)
set(row_text "")

# finish_row(): writes the option row collected so far.
macro(finish_row)
    if(NOT row_text STREQUAL "")
        string(APPEND options ".TP\n${row_names}\n${row_text}\n")
        set(row_text "")
    endif()
endmacro()

# Lines are taken off the front one by one rather than split into a list, so
# that a semicolon in the help stays text.
while(NOT help STREQUAL "")
    string(FIND "${help}" "\n" end)
    if(end EQUAL -1)
        set(line "${help}")
        set(help "")
    else()
        string(SUBSTRING "${help}" 0 ${end} line)
        math(EXPR next "${end} + 1")
        string(SUBSTRING "${help}" ${next} -1 help)
    endif()

    if(part STREQUAL "usage")
        # The help names the program as it was started, here by its path.
        if(NOT line MATCHES "^Usage: [^ ]+(.*)$")
            message(FATAL_ERROR "--help does not start with a usage line: ${line}")
        endif()
        roff_text(rest "${CMAKE_MATCH_1}")
        string(STRIP "${rest}" rest)
        set(synopsis ".B tallowmere\n${rest}")
        set(part "description")
    elseif(line STREQUAL "Options:")
        set(part "options")
    elseif(part STREQUAL "description")
        if(line STREQUAL "")
            set(paragraph_open FALSE)
        elseif(line MATCHES "^[A-Z][A-Za-z ]*:$")
            message(FATAL_ERROR "manpage.cmake does not know the help's part '${line}'")
        else()
            if(NOT paragraph_open AND NOT description STREQUAL "")
                string(APPEND description ".PP\n")
            endif()
            set(paragraph_open TRUE)
            roff_text(text "${line}")
            string(APPEND description "${text}\n")
        endif()
    elseif(line MATCHES "^  ([^ ]+( [^ ]+)*)  +([^ ].*)$")
        # The names are words with single spaces between them; two or more
        # spaces start the text.
        finish_row()
        set(row_names "")
        string(REPLACE ", " ";" names "${CMAKE_MATCH_1}")
        set(row_text "${CMAKE_MATCH_3}")
        # Each name in bold, a value it takes (<file>) in italics.
        foreach(name IN LISTS names)
            roff_text(name "${name}")
            string(REGEX REPLACE "^([^ ]+) (<.*>)$" "\\\\fB\\1\\\\fR \\\\fI\\2\\\\fR" bold "${name}")
            if(bold STREQUAL name)
                set(bold "\\fB${name}\\fR")
            endif()
            if(row_names STREQUAL "")
                set(row_names "${bold}")
            else()
                string(APPEND row_names ", ${bold}")
            endif()
        endforeach()
        roff_text(row_text "${row_text}")
    elseif(line MATCHES "^   +([^ ].*)$" AND NOT row_text STREQUAL "")
        roff_text(more "${CMAKE_MATCH_1}")
        string(APPEND row_text " ${more}")
    elseif(line STREQUAL "")
        finish_row()
    else()
        message(FATAL_ERROR "manpage.cmake cannot place this line of --help: '${line}'")
    endif()
endwhile()
finish_row()

if(synopsis STREQUAL "" OR description STREQUAL "" OR options STREQUAL "")
    message(FATAL_ERROR "--help lacks its usage, description or options")
endif()
string(STRIP "${description}" description)
string(STRIP "${options}" options)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
