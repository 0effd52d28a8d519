# The Debian package: what is installed where, and how CPack builds the .deb.
# Dependencies come from dpkg-shlibdeps on the linked libraries, never a hand-kept list.
include(GNUInstallDirs)

install(TARGETS tolvarine-docs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/tolvarine-docs.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/cloud.tolvarine.docs.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(icon "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;256x256")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES icons/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps RENAME tolvarine-docs.png)
endforeach()

# Manual page and changelog go in compressed, as Debian expects; gzip -n keeps the build reproducible.
set(generated_docs ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${generated_docs}/tolvarine-docs.1.gz ${generated_docs}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_docs}
  COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/packaging/tolvarine-docs.1' > '${generated_docs}/tolvarine-docs.1.gz'"
  COMMAND sh -c "gzip -9nc '${CMAKE_SOURCE_DIR}/packaging/changelog' > '${generated_docs}/changelog.gz'"
  DEPENDS packaging/tolvarine-docs.1 packaging/changelog
  VERBATIM)
add_custom_target(packaging_docs ALL DEPENDS ${generated_docs}/tolvarine-docs.1.gz ${generated_docs}/changelog.gz)
install(FILES ${generated_docs}/tolvarine-docs.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated_docs}/changelog.gz packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvarine-docs)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tolvarine-docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvarine-docs)
set(CPACK_PACKAGE_VENDOR "Tolvarine Labs")
set(CPACK_PACKAGE_CONTACT "Tolvarine Labs <docs@tolvarine.cloud>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Edit the Markdown documentation kept in a git repository")
set(CPACK_PACKAGE_DESCRIPTION "Tolvarine Docs opens a project folder and edits the documentation kept
in its .project/docs/ folder: a page tree, pages with diagrams and wireframes,
rich-text and Markdown editing, and publishing through git.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tolvarine.cloud/docs")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Runs git for every sync and publish: a program, not a linked library.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "git")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
