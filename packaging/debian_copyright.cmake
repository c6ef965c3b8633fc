# Writes the package's copyright file in Debian's machine-readable format from the
# repository's LICENSE, so that the two cannot say different things:
#   cmake -DLICENSE_FILE=<LICENSE> -DOUTPUT=<copyright> -DUPSTREAM_NAME=<name>
#         -DUPSTREAM_CONTACT=<"Name <address>"> -P debian_copyright.cmake
# LICENSE is read in its usual layout: the licence's title, then one
# "Copyright (c) <years> <holders>" line per holder, then the terms.
foreach(variable LICENSE_FILE OUTPUT UPSTREAM_NAME UPSTREAM_CONTACT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "debian_copyright.cmake: ${variable} is not set")
    endif()
endforeach()

file(READ "${LICENSE_FILE}" text)
string(REPLACE "\r\n" "\n" text "${text}")

# Debian's short names of the licences this script knows by their title line. The Expat
# licence is what most projects call the MIT licence; Debian avoids "MIT", which names
# several different texts.
string(REGEX MATCH "^[^\n]*" title "${text}")
if(title STREQUAL "MIT License")
    set(short_name Expat)
else()
    message(FATAL_ERROR "${LICENSE_FILE}: no Debian short name known for \"${title}\"")
endif()

string(REGEX MATCHALL "\nCopyright \\([cC]\\) [^\n]+" notices "${text}")
if(NOT notices)
    message(FATAL_ERROR "${LICENSE_FILE}: no \"Copyright (c) ...\" line")
endif()
set(holders "")
foreach(notice IN LISTS notices)
    string(REGEX REPLACE "^\nCopyright \\([cC]\\) " "" holder "${notice}")
    string(STRIP "${holder}" holder)
    if(holders STREQUAL "")
        set(holders "${holder}")
    else()
        string(APPEND holders "\n ${holder}")
    endif()
endforeach()

# The terms: everything after the last copyright line. In the copyright file they are a
# continuation of the License field: each line indented by one space, and a blank line
# between paragraphs written as " .".
list(GET notices -1 last_notice)
string(FIND "${text}" "${last_notice}" terms_start REVERSE)
string(LENGTH "${last_notice}" notice_length)
math(EXPR terms_start "${terms_start} + ${notice_length}")
string(SUBSTRING "${text}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
if(terms STREQUAL "")
    message(FATAL_ERROR "${LICENSE_FILE}: no licence terms after the copyright lines")
endif()
string(REGEX REPLACE "[ \t]+\n" "\n" terms "${terms}")
string(REGEX REPLACE "\n\n+" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")

file(WRITE "${OUTPUT}"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${UPSTREAM_NAME}\n"
     "Upstream-Contact: ${UPSTREAM_CONTACT}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holders}\n"
     "License: ${short_name}\n"
     " ${terms}\n")
