# Run by `cmake --install`: writes the desktop entry with the installed program's absolute path in
# its Exec line, quoted as the Desktop Entry Specification asks (as DesktopRegistration does for a
# build tree). Exec names the final place (CMAKE_INSTALL_PREFIX); the file goes under DESTDIR.
#   BREVILOX_DESKTOP_TEMPLATE, BREVILOX_BINDIR, BREVILOX_DATADIR are set by the install rule.
set(program "${CMAKE_INSTALL_PREFIX}/${BREVILOX_BINDIR}/brevilox")
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(program MATCHES "[${first_control}-${last_control}${delete}]")
  message(FATAL_ERROR "the install prefix holds a control character; no Exec line can name it")
endif()
set(bs "\\")
string(REPLACE "${bs}" "${bs}${bs}${bs}${bs}" quoted "${program}")
foreach(reserved "\"" "`" "$")
  string(REPLACE "${reserved}" "${bs}${bs}${reserved}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" quoted "${quoted}")
file(READ "${BREVILOX_DESKTOP_TEMPLATE}" entry)
string(REPLACE "@BREVILOX_EXEC_PROGRAM@" "\"${quoted}\"" entry "${entry}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${BREVILOX_DATADIR}/applications/brevilox.desktop")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
