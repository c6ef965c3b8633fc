# Writes the package's changelog in Debian's format from the repository's CHANGELOG.md:
#   cmake -DCHANGELOG_FILE=<CHANGELOG.md> -DOUTPUT=<changelog> -DPACKAGE=<name>
#         -DVERSION=<version> -DMAINTAINER=<"Name <address>"> -P debian_changelog.cmake
#
# CHANGELOG.md holds one section per version, newest first:
#
#   ## 1.1.0.9 - 2026-12-16
#
#   - One change, as the user sees it; its further lines
#     indented by two spaces.
#   - The next change.
#
# Whatever comes before the first section (the title, a word about the file) is not copied.
# The newest section must be VERSION, the version being packaged. Each section becomes one
# Debian changelog entry signed by MAINTAINER on the section's date, so that the same
# CHANGELOG.md always gives the same bytes, whenever and wherever it is built.
cmake_minimum_required(VERSION 3.25)

foreach(variable CHANGELOG_FILE OUTPUT PACKAGE VERSION MAINTAINER)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "debian_changelog.cmake: ${variable} is not set")
    endif()
endforeach()

# Debian's tools expect changelog lines of at most 80 columns.
set(max_columns 80)

# Appends `text` to `out_var`, wrapped at spaces into lines of at most max_columns, the first
# line starting with `first_prefix` and the others with `next_prefix`. A word too long for
# any line stays whole on a line of its own.
function(append_wrapped out_var text first_prefix next_prefix)
    set(result "${${out_var}}")
    set(prefix "${first_prefix}")
    while(TRUE)
        string(LENGTH "${prefix}${text}" length)
        if(length LESS_EQUAL max_columns)
            string(APPEND result "${prefix}${text}\n")
            break()
        endif()
        string(LENGTH "${prefix}" prefix_length)
        math(EXPR room "${max_columns} - ${prefix_length}")
        # One character more than fits: a space there ends a word that fits exactly.
        math(EXPR probe_length "${room} + 1")
        string(SUBSTRING "${text}" 0 ${probe_length} probe)
        string(FIND "${probe}" " " cut REVERSE)
        if(cut LESS_EQUAL 0)
            string(FIND "${text}" " " cut)
            if(cut EQUAL -1)
                string(APPEND result "${prefix}${text}\n")
                break()
            endif()
        endif()
        string(SUBSTRING "${text}" 0 ${cut} piece)
        string(APPEND result "${prefix}${piece}\n")
        math(EXPR cut "${cut} + 1")
        string(SUBSTRING "${text}" ${cut} -1 text)
        set(prefix "${next_prefix}")
    endwhile()
    set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

# The date of a section, "YYYY-MM-DD", as the RFC 5322 date of a changelog's trailer line, at
# midnight UTC. Worked out by arithmetic rather than by the locale's names or the clock.
function(trailer_date out_var year month day where)
    string(REGEX REPLACE "^0" "" m "${month}")
    string(REGEX REPLACE "^0" "" d "${day}")
    # Days since 1970-01-01 in the proleptic Gregorian calendar, counted from 1 March so that
    # the leap day ends a year.
    if(m LESS_EQUAL 2)
        math(EXPR y "${year} - 1")
        math(EXPR shifted_month "${m} + 9")
    else()
        set(y ${year})
        math(EXPR shifted_month "${m} - 3")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR year_of_era "${y} - ${era} * 400")
    math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${d} - 1")
    math(EXPR day_of_era
         "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
    math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")

    # A date that does not exist (31 April) comes back as another day.
    math(EXPR seconds "${days} * 86400")
    set(ENV{SOURCE_DATE_EPOCH} ${seconds})
    string(TIMESTAMP round_trip "%Y-%m-%d" UTC)
    if(NOT round_trip STREQUAL "${year}-${month}-${day}")
        message(FATAL_ERROR "${where}: ${year}-${month}-${day} is not a date")
    endif()

    # 1970-01-01 was a Thursday.
    math(EXPR weekday "(${days} + 4) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    math(EXPR month_index "${m} - 1")
    list(GET months ${month_index} month_name)
    set(${out_var} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

file(READ "${CHANGELOG_FILE}" text)
string(REPLACE "\r\n" "\n" text "${text}")
if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
endif()

set(output "")
set(in_section FALSE)
set(section_header "")
set(section_trailer "")
set(section_body "")
set(item "")
set(line_number 0)

macro(end_item)
    if(NOT item STREQUAL "")
        string(REGEX REPLACE "[ \t]+" " " item "${item}")
        append_wrapped(section_body "${item}" "  * " "    ")
        set(item "")
    endif()
endmacro()

macro(end_section)
    end_item()
    if(in_section)
        if(section_body STREQUAL "")
            message(FATAL_ERROR "${section_where}: the section lists no change")
        endif()
        if(NOT output STREQUAL "")
            string(APPEND output "\n")
        endif()
        string(APPEND output "${section_header}\n\n${section_body}\n${section_trailer}\n")
        set(section_body "")
    endif()
endmacro()

while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" line_end)
    string(SUBSTRING "${text}" 0 ${line_end} line)
    math(EXPR line_end "${line_end} + 1")
    string(SUBSTRING "${text}" ${line_end} -1 text)
    math(EXPR line_number "${line_number} + 1")
    set(where "${CHANGELOG_FILE}:${line_number}")

    if(line MATCHES "^## ")
        end_section()
        if(NOT line MATCHES
           "^## ([0-9][A-Za-z0-9.+~]*) - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
            message(FATAL_ERROR "${where}: a section starts \"## <version> - <YYYY-MM-DD>\"")
        endif()
        set(section_version "${CMAKE_MATCH_1}")
        trailer_date(date "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}" "${where}")
        if(NOT in_section AND NOT section_version STREQUAL VERSION)
            message(FATAL_ERROR "${where}: the newest section is ${section_version}, but the "
                                "version being built is ${VERSION}; add its section first")
        endif()
        set(in_section TRUE)
        set(section_where "${where}")
        set(section_header "${PACKAGE} (${section_version}) unstable; urgency=medium")
        set(section_trailer " -- ${MAINTAINER}  ${date}")
    elseif(NOT in_section)
        # The title and the words before the first version.
    elseif(line MATCHES "^- (.*[^ \t].*)$")
        string(STRIP "${CMAKE_MATCH_1}" started)
        end_item()
        set(item "${started}")
    elseif(line MATCHES "^  +([^ \t].*)$" AND NOT item STREQUAL "")
        string(STRIP "${CMAKE_MATCH_1}" continued)
        string(APPEND item " ${continued}")
    elseif(line MATCHES "^[ \t]*$")
        end_item()
    else()
        message(FATAL_ERROR "${where}: inside a section, a line is a \"- \" item, its "
                            "continuation indented by two spaces, or blank")
    endif()
endwhile()
end_section()

if(output STREQUAL "")
    message(FATAL_ERROR "${CHANGELOG_FILE}: no \"## <version> - <YYYY-MM-DD>\" section")
endif()
file(WRITE "${OUTPUT}" "${output}")
