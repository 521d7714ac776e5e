# Run by `cmake --install`: a link to the program in bin/ and the desktop
# entry in share/applications/, both naming the prefix chosen at install time.
# Needs VK_DESKTOP_TEMPLATE.
set(vk_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(vk_install_dir "${CMAKE_INSTALL_PREFIX}/lib/ve-karo")

file(MAKE_DIRECTORY "${vk_root}/bin")
file(REMOVE "${vk_root}/bin/ve-karo")
file(CREATE_LINK "../lib/ve-karo/ve-karo" "${vk_root}/bin/ve-karo" SYMBOLIC)
message(STATUS "Installing: ${vk_root}/bin/ve-karo -> ../lib/ve-karo/ve-karo")

file(READ "${VK_DESKTOP_TEMPLATE}" vk_entry)
string(REPLACE "@VK_INSTALL_DIR@" "${vk_install_dir}" vk_entry "${vk_entry}")
file(WRITE "${vk_root}/share/applications/ve-karo.desktop" "${vk_entry}")
message(STATUS "Installing: ${vk_root}/share/applications/ve-karo.desktop")
