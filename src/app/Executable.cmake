# The vellicot executable: the shell that puts the coordinator, the recorder and the views
# together. Included from src/ after every library folder, so it can see which exist.
# The shell's own sources live in src/shell, outside the layered library folders, because
# it is the one place that sees the app library, the recorder and the views at once.
set(app ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(shell ${CMAKE_CURRENT_LIST_DIR}/../shell ABSOLUTE)
add_executable(vellicot
  ${app}/main.cpp
  ${app}/DesktopPlatform.cpp ${app}/DesktopPlatform.h
  ${shell}/VellicotApp.cpp ${shell}/VellicotApp.h)
target_link_libraries(vellicot PRIVATE vellicot_defaults vellicot_app vellicot_platform_backends
  Qt6::Widgets Qt6::Network)

target_link_libraries(vellicot PRIVATE vellicot_recorder vellicot_views_common vellicot_views_main
  vellicot_views_detail vellicot_views_media vellicot_views_settings vellicot_views_onboarding)

# Where `make run` and the end-to-end tests find it.
set_target_properties(vellicot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)
include(GNUInstallDirs)
install(TARGETS vellicot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
