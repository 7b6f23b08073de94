# What `cmake --install` adds for a Linux desktop beside the game and its assets: the desktop
# entry, the icon in every hicolor size and the AppStream metainfo, under the names the
# freedesktop specifications look for. The icons are drawn by assetgen into the share folder.
# The same id as WindowState::kAppId, which names the window for the desktop.
set(QV_APP_ID org.quorvel.Quorvel)
set(_qv_linux ${PROJECT_SOURCE_DIR}/packaging/linux)

# The page about the game, when the build names one (the options screen's address too).
set(QV_METAINFO_URL "")
if(QV_ABOUT_URL)
  string(REPLACE "&" "&amp;" _qv_url "${QV_ABOUT_URL}")
  string(REPLACE "<" "&lt;" _qv_url "${_qv_url}")
  string(REPLACE ">" "&gt;" _qv_url "${_qv_url}")
  set(QV_METAINFO_URL "  <url type=\"homepage\">${_qv_url}</url>\n")
endif()
configure_file(${_qv_linux}/${QV_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${QV_APP_ID}.metainfo.xml @ONLY)

install(FILES ${_qv_linux}/${QV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${QV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_size 16 22 24 32 48 64 128 256 512)
  install(FILES ${QV_SHARE_DIR}/icons/quorvel-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME ${QV_APP_ID}.png OPTIONAL)
endforeach()
