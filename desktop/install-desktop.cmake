# Puts Velmora into the user's application menu at install time: a desktop entry whose Exec
# names the installed program, and the application icon in the user's hicolor theme.
# Expects VELMORA_DESKTOP_SOURCE (this folder) and VELMORA_ICON_SOURCE (the icons).
if(DEFINED ENV{XDG_DATA_HOME} AND NOT "$ENV{XDG_DATA_HOME}" STREQUAL "")
  set(data_home "$ENV{XDG_DATA_HOME}")
else()
  set(data_home "$ENV{HOME}/.local/share")
endif()

# Exec takes a quoted path: the folder may hold blanks, and the quoting rules of desktop
# entries ask for \\, \" , \` and \$ to be escaped inside quotes (and % doubled).
get_filename_component(program "${CMAKE_INSTALL_PREFIX}/velmora" ABSOLUTE)
string(REPLACE "\\" "\\\\\\\\" quoted "${program}")
string(REPLACE "\"" "\\\\\"" quoted "${quoted}")
string(REPLACE "`" "\\\\`" quoted "${quoted}")
string(REPLACE "$" "\\\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(VELMORA_EXEC "\"${quoted}\"")
configure_file("${VELMORA_DESKTOP_SOURCE}/velmora.desktop.in"
               "${data_home}/applications/velmora.desktop" @ONLY)
message(STATUS "Installing: ${data_home}/applications/velmora.desktop")

file(GLOB icons "${VELMORA_ICON_SOURCE}/velmora-*.png")
foreach(icon IN LISTS icons)
  string(REGEX MATCH "velmora-([0-9]+)\\.png$" _ "${icon}")
  set(size "${CMAKE_MATCH_1}")
  file(INSTALL "${icon}" DESTINATION "${data_home}/icons/hicolor/${size}x${size}/apps"
       RENAME velmora.png)
endforeach()
if(EXISTS "${VELMORA_ICON_SOURCE}/velmora.svg")
  file(INSTALL "${VELMORA_ICON_SOURCE}/velmora.svg"
       DESTINATION "${data_home}/icons/hicolor/scalable/apps")
endif()
