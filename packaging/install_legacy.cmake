# Run by `cmake --install` before the program is installed. Earlier versions
# installed the program as <prefix>/lib/ve-karo/ve-karo with a link to it in
# bin/ and kept uploads in <prefix>/lib/ve-karo/resources/media. The link is
# removed (installing over it would write through it) and the uploads are
# copied into the new media folder, which serves them under the same URLs.
# The old folder itself is left for the user to delete. Needs
# VK_INSTALL_BINDIR and VK_INSTALL_RESOURCE_DIR.
set(vk_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(vk_old "${vk_root}/lib/ve-karo")
set(vk_link "${vk_root}/${VK_INSTALL_BINDIR}/ve-karo")

if(IS_SYMLINK "${vk_link}")
  file(READ_SYMLINK "${vk_link}" vk_target)
  if(vk_target MATCHES "lib/ve-karo/ve-karo$")
    file(REMOVE "${vk_link}")
    message(STATUS "Removed the link of an earlier installation: ${vk_link}")
  endif()
endif()

if(IS_DIRECTORY "${vk_old}/resources/media")
  file(GLOB vk_uploads RELATIVE "${vk_old}/resources/media" "${vk_old}/resources/media/*")
  list(REMOVE_ITEM vk_uploads audio_settings.json)
  set(vk_media "${vk_root}/${VK_INSTALL_RESOURCE_DIR}/media")
  foreach(f IN LISTS vk_uploads)
    if(NOT EXISTS "${vk_media}/${f}")
      file(COPY "${vk_old}/resources/media/${f}" DESTINATION "${vk_media}")
    endif()
  endforeach()
  message(STATUS "An earlier installation is still in ${vk_old}; its uploads were copied to "
    "${vk_media}. Delete it when you no longer need it.")
endif()
