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

if(TARGET vellicot_recorder)
  target_link_libraries(vellicot PRIVATE vellicot_recorder)
  target_compile_definitions(vellicot PRIVATE VELLICOT_HAVE_RECORDER)
endif()
# Each window root comes from its view library; until that exists a minimal stand-in of the
# same name and header path (placeholder/) takes its place.
foreach(root main/MainWindowView onboarding/OnboardingView)
  get_filename_component(folder ${root} DIRECTORY)
  if(TARGET vellicot_views_${folder})
    target_link_libraries(vellicot PRIVATE vellicot_views_${folder})
  else()
    target_sources(vellicot PRIVATE ${shell}/placeholder/views/${root}.cpp ${shell}/placeholder/views/${root}.h)
    set(need_placeholder ON)
  endif()
endforeach()
if(need_placeholder)
  target_include_directories(vellicot BEFORE PRIVATE ${shell}/placeholder)
endif()
foreach(lib vellicot_views_common vellicot_views_detail vellicot_views_settings)
  if(TARGET ${lib})
    target_link_libraries(vellicot PRIVATE ${lib})
  endif()
endforeach()

# Where `make run` and the end-to-end tests find it.
set_target_properties(vellicot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)
include(GNUInstallDirs)
install(TARGETS vellicot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
