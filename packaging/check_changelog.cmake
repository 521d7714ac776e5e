# Run by cpack before it packs: the latest changelog entry must be the version
# being packed. Needs CPACK_VK_CHANGELOG and CPACK_PACKAGE_VERSION.
file(STRINGS "${CPACK_VK_CHANGELOG}" vk_first LIMIT_COUNT 1)
string(REPLACE "." "\\." vk_version "${CPACK_PACKAGE_VERSION}")
if(NOT vk_first MATCHES "^ve-karo \\(${vk_version}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${vk_first}': "
    "add an entry for ${CPACK_PACKAGE_VERSION} before packing")
endif()
