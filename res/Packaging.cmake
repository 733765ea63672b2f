# `cpack -G DEB` in the build directory makes mirrel_<version>_<arch>.deb of what `cmake --install`
# puts under the prefix.
set(CPACK_PACKAGE_NAME mirrel)
set(CPACK_PACKAGE_VENDOR "Mirrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Count the lines of source code in a directory tree")
# The extended description, in lines of at most 80 characters (Debian policy).
set(CPACK_PACKAGE_DESCRIPTION
    "Mirrel counts the lines of every source file of one project type (C++ or C,\n\
C#, Java, VB, assembler) in a directory tree, in a small window that shows\n\
each file and the running total. mirrel-count does the same on the command\n\
line, for scripts.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY mirrel)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mirrel developers <mirrel@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from dpkg-shlibdeps. Qt loads its window-system plugin at run time,
# so that package is not found that way and is named here; xdg-utils opens the help page.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

set(CPACK_GENERATOR DEB)
include(CPack)
