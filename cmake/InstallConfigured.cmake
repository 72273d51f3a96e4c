# Files that name installed paths are written when they are installed, from the prefix that
# installation really uses: `cmake --install --prefix` and CPack may choose another one than
# the build was configured with. In `template`, @KAVENLUFT_BINDIR@ and @KAVENLUFT_LIBEXECDIR@
# stand for the absolute folders of the app and of its tools.
function(kavenluft_install_configured template destination)
    get_filename_component(template "${template}" ABSOLUTE)
    get_filename_component(name "${template}" NAME_WLE)
    install(CODE "
        set(KAVENLUFT_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        set(KAVENLUFT_LIBEXECDIR \"\${CMAKE_INSTALL_PREFIX}/${KAVENLUFT_LIBEXEC_DESTINATION}\")
        set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\")
        message(STATUS \"Installing: \${installed}\")
        configure_file(\"${template}\" \"\${installed}\" @ONLY)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${installed}\")")
endfunction()
