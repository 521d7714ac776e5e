# Both forms of the GNOME Shell extension, made from one source at configure
# time into the resource directory (gnome-shell/43/ and gnome-shell/45/):
# window-probe.js with the imports and entry point of each form around it,
# and its metadata naming the shells that load that form. The program
# installs the form of the running shell in the user's extensions folder.
set(vk_gnome_dir ${CMAKE_CURRENT_LIST_DIR})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vk_gnome_dir}/window-probe.js)
file(READ ${vk_gnome_dir}/window-probe.js VK_WINDOW_PROBE_JS)
set(vk_shells_43 "\"43\", \"44\"")
set(vk_shells_45 "\"45\", \"46\", \"47\", \"48\", \"49\"")
foreach(api 43 45)
  set(dir ${VK_RESOURCE_DIR}/gnome-shell/${api}/window-probe@ve-karo)
  set(VK_SHELL_VERSIONS ${vk_shells_${api}})
  configure_file(${vk_gnome_dir}/forms/extension-${api}.js.in ${dir}/extension.js @ONLY)
  configure_file(${vk_gnome_dir}/forms/metadata.json.in ${dir}/metadata.json @ONLY)
endforeach()
