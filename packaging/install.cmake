# What `make install` and `make package` put where: the two programs, the
# desktop entry with its icons, the manual pages and the sample pictures.
include(GNUInstallDirs)

set(MIRVOLT_DATA_DIR ${CMAKE_INSTALL_DATADIR}/mirvolt)

# The stripped copies of the programs are installed (see CMakeLists.txt).
# mirvolt carries its stored pictures appended after the program image, so
# it is installed as a plain program, copied byte for byte: no strip and no
# rewriting of its run path, either of which would drop or move them.
install(PROGRAMS ${MIRVOLT_STRIPPED_DIR}/mirvolt DESTINATION ${CMAKE_INSTALL_BINDIR})

# The batch converter is another target; it is installed once it exists,
# wherever in the build it is defined, so the check waits until the whole
# source tree has been read. The installation checks learn from it whether
# to expect the converter.
function(mirvolt_install_converter_and_checks)
  set(converter none)
  if(TARGET mirvolt-convert)
    install(PROGRAMS ${MIRVOLT_STRIPPED_DIR}/mirvolt-convert DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(converter $<TARGET_FILE:mirvolt-convert>)
    set(stripped_converter ${MIRVOLT_STRIPPED_DIR}/mirvolt-convert)
  else()
    set(stripped_converter none)
  endif()

  # The checks stage installations and a package in temporary folders only,
  # never in the machine itself.
  set(checks ${CMAKE_SOURCE_DIR}/tests/install)
  add_test(NAME install.StagedInstallation
           COMMAND bash ${checks}/install_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                   ${MIRVOLT_STRIPPED_DIR}/mirvolt ${stripped_converter})
  add_test(NAME install.DebianPackage
           COMMAND bash ${checks}/package_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                   ${converter})
  add_test(NAME install.InstalledProgramShowsItsLogo
           COMMAND bash ${checks}/logo_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  add_test(NAME install.RunStartsInACopyOfTheSamples
           COMMAND bash ${checks}/run_folder_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(install.StagedInstallation install.DebianPackage
                       install.InstalledProgramShowsItsLogo install.RunStartsInACopyOfTheSamples
                       PROPERTIES
                       LABELS install TIMEOUT 300)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL mirvolt_install_converter_and_checks)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirvolt.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The Commodore picture kinds as MIME types, for the entry's MimeType; the
# system's MIME database takes them in when it is next updated (the Debian
# package's trigger does that).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mirvolt-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME mirvolt.xml)

# The menu icons, made at build time from the logo the program carries.
set(MIRVOLT_ICON_SIZES 64 256)
set(MIRVOLT_LOGO_ART ${CMAKE_SOURCE_DIR}/src/app/stored_pictures/logo.txt)
add_executable(make_icons tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE mirvolt_core)
set(mirvolt_icons)
foreach(size ${MIRVOLT_ICON_SIZES})
  list(APPEND mirvolt_icons ${CMAKE_BINARY_DIR}/icons/${size}x${size}/mirvolt.png)
endforeach()
add_custom_command(
  OUTPUT ${mirvolt_icons}
  COMMAND make_icons ${MIRVOLT_LOGO_ART} ${CMAKE_BINARY_DIR}/icons ${MIRVOLT_ICON_SIZES}
  DEPENDS make_icons ${MIRVOLT_LOGO_ART}
  COMMENT "Making the icons from the logo"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${mirvolt_icons})
foreach(size ${MIRVOLT_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/mirvolt.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

foreach(page mirvolt mirvolt-convert)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The sample pictures, by name: only these are installed, whatever else a
# run of the program in samples/ may have written there.
set(MIRVOLT_SAMPLES RINGS.BMP RINGS.HIR SUNSET.BMP SUNSET.FLI SUNSET.KOA TILES.BMP TILES.PIC)
set(mirvolt_samples)
set(mirvolt_run_samples)
foreach(sample ${MIRVOLT_SAMPLES})
  list(APPEND mirvolt_samples ${CMAKE_SOURCE_DIR}/samples/${sample})
  # `make run` starts the program in a copy of them in the build folder, so
  # that what Save and Conv. to PC write never lands in the source tree. A
  # copy is made again when the sample changes or the copy is gone.
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/samples/${sample}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/samples/${sample}
            ${CMAKE_BINARY_DIR}/samples/${sample}
    DEPENDS ${CMAKE_SOURCE_DIR}/samples/${sample}
    VERBATIM)
  list(APPEND mirvolt_run_samples ${CMAKE_BINARY_DIR}/samples/${sample})
endforeach()
add_custom_target(run_samples ALL DEPENDS ${mirvolt_run_samples})
install(FILES ${mirvolt_samples} DESTINATION ${MIRVOLT_DATA_DIR}/samples)

# A Debian package of the same files. Its Depends field is worked out by
# dpkg-shlibdeps from the libraries the executables link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirvolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC pictures to Commodore 64 pictures and back")
set(CPACK_PACKAGE_DESCRIPTION
    "MIRVOLT shows a PC picture in the sixteen Commodore 64 colours beside its\n"
    "conversion to a multicolour (Koala Painter), FLI or hires picture, saves\n"
    "the conversion as a Commodore file and shows Commodore picture files.\n"
    "mirvolt-convert does the same conversions for many files from a script.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "MIRVOLT developers")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
