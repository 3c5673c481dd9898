# Checks that the launcher, the AppStream metadata, the icon and the manual pages agree with each
# other and with the project's version.
#   cmake -DMETAINFO=... -DDESKTOP_ENTRY=... -DMAN_PAGES="a.1;b.1" -DICON=... -DVERSION=x.y.z -P ...
cmake_minimum_required(VERSION 3.25)
set(failures "")
function(expect_equal actual expected text)
  if(NOT actual STREQUAL expected)
    set(failures ${failures} "${text}" PARENT_SCOPE)
  endif()
endfunction()

file(READ "${METAINFO}" metainfo)
file(READ "${DESKTOP_ENTRY}" desktop)
get_filename_component(desktop_name "${DESKTOP_ENTRY}" NAME)
get_filename_component(icon_name "${ICON}" NAME_WE)
get_filename_component(metainfo_name "${METAINFO}" NAME)

string(REGEX MATCH "<id>([^<]*)</id>" _ "${metainfo}")
expect_equal("${CMAKE_MATCH_1}.metainfo.xml" "${metainfo_name}"
             "metainfo file name ${metainfo_name} does not match its id ${CMAKE_MATCH_1}")

string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]*)</launchable>" _ "${metainfo}")
expect_equal("${CMAKE_MATCH_1}" "${desktop_name}"
             "metainfo launches '${CMAKE_MATCH_1}', the launcher is ${desktop_name}")

string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${metainfo}")
expect_equal("${CMAKE_MATCH_1}" "${VERSION}"
             "newest metainfo release is '${CMAKE_MATCH_1}', the project is ${VERSION}")

string(REGEX MATCH "\nIcon=([^\n]*)" _ "${desktop}")
expect_equal("${CMAKE_MATCH_1}" "${icon_name}"
             "launcher icon is '${CMAKE_MATCH_1}', the installed icon is ${icon_name}")
string(REGEX MATCH "<icon type=\"stock\">([^<]*)</icon>" _ "${metainfo}")
expect_equal("${CMAKE_MATCH_1}" "${icon_name}"
             "metainfo icon is '${CMAKE_MATCH_1}', the installed icon is ${icon_name}")

string(REGEX MATCH "\nExec=([^ \n]*)" _ "${desktop}")
expect_equal("${CMAKE_MATCH_1}" "quorvel" "launcher runs '${CMAKE_MATCH_1}', not quorvel")

string(REGEX MATCH "^([0-9]+\\.[0-9]+)" short_version "${VERSION}")
foreach(page IN LISTS MAN_PAGES)
  file(READ "${page}" man)
  get_filename_component(page_name "${page}" NAME)
  string(REGEX MATCH "\\.TH [^\n]*\"Quorvel ([^\"]*)\"" _ "${man}")
  expect_equal("${CMAKE_MATCH_1}" "${short_version}"
               "${page_name} is for Quorvel '${CMAKE_MATCH_1}', the project is ${short_version}")
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "packaging metadata disagrees:\n  ${text}")
endif()
