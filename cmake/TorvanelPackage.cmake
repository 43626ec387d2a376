# The Debian package of both programs and their desktop files, built by CPack (scripts/package.sh
# or `cpack -G DEB` in the build folder). Its libraries come from dpkg-shlibdeps; the rest of
# what the programs need at run time, but do not link, is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvanel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "natural frequencies and mode shapes of stepped shafts")
set(CPACK_PACKAGE_DESCRIPTION
"Torvanel calculates the free bending vibrations of a stepped round steel shaft.
In one window the user describes ten shaft elements by length and diameter and
the eleven nodes between them by support, added point mass and added rotary
inertia; Torvanel finds the three lowest natural frequencies and their mode
shapes with a finite-element model and draws a result page with tables, a
to-scale sketch of the shaft and the mode shapes. The window speaks German.

The command torvanel-report performs the same calculation without a window and
writes the results as text or JSON and the page as a picture.")

# Who answers for the package. The default is a placeholder in a reserved domain: a build for
# others sets the real name and address, e.g. -DTORVANEL_PACKAGE_MAINTAINER="Name <address>".
set(TORVANEL_PACKAGE_MAINTAINER "Torvanel maintainers <maintainers@torvanel.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${TORVANEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TORVANEL_PACKAGE_MAINTAINER}")

set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page's fonts are asked for by name ("Courier New", the form's "MS Sans Serif") and met by
# the metric-compatible Liberation faces of exactly this package: other faces change the page's
# pixels. Qt's German translations serve its own dialogs in the window, the C library's its
# error messages in both programs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n, libc-l10n")

set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
