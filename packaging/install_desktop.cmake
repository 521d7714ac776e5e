# Run by `cmake --install` (and by cpack): the desktop entry, whose Exec names
# the program under the prefix chosen at install time. Needs VK_DESKTOP_TEMPLATE.
set(vk_exec "${CMAKE_INSTALL_PREFIX}/${VK_INSTALL_BINDIR}/ve-karo")
set(vk_entry_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${VK_INSTALL_DATADIR}/applications/ve-karo.desktop")

file(READ "${VK_DESKTOP_TEMPLATE}" vk_entry)
string(REPLACE "@VK_EXEC@" "${vk_exec}" vk_entry "${vk_entry}")
file(WRITE "${vk_entry_file}" "${vk_entry}")
file(CHMOD "${vk_entry_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Installing: ${vk_entry_file}")
