# The vellicot executable: the shell that puts the coordinator, the recorder and the views
# together. Included from src/ after every library folder, so it can see which exist.
set(VELLICOT_SHELL_DIR ${CMAKE_CURRENT_LIST_DIR})
add_executable(vellicot ${VELLICOT_SHELL_DIR}/main.cpp)
target_link_libraries(vellicot PRIVATE vellicot_app Qt6::Widgets)
foreach(lib vellicot_recorder vellicot_views_main vellicot_views_onboarding)
  if(TARGET ${lib})
    target_link_libraries(vellicot PRIVATE ${lib})
  endif()
endforeach()
# Where `make run` and the end-to-end tests find it.
set_target_properties(vellicot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)
