# The presenter demo that scripts/xvfb-check runs under Xvfb. The presenters
# themselves are built into qorviwin (platform/win/CMakeLists.txt).
add_executable(qorvi-present-demo ${CMAKE_CURRENT_LIST_DIR}/demo/PresentDemo.cpp)
target_link_libraries(qorvi-present-demo PRIVATE qorviwin)
set_target_properties(qorvi-present-demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QORVI_BIN_DIR})

# The arguments the demo programs share: [--help] [screenshot.png].
add_library(qorvi-demo-arguments STATIC ${CMAKE_CURRENT_LIST_DIR}/demo/DemoArguments.cpp)
target_include_directories(qorvi-demo-arguments PUBLIC ${CMAKE_CURRENT_LIST_DIR}/demo)

# The whole X screen as a PNG, for scripts/client-by-hand.
pkg_check_modules(SCREENSHOT_X11 REQUIRED IMPORTED_TARGET x11)
add_executable(qorvi-screenshot ${CMAKE_CURRENT_LIST_DIR}/demo/ScreenShot.cpp)
target_link_libraries(qorvi-screenshot PRIVATE qorviwin PkgConfig::SCREENSHOT_X11)
set_target_properties(qorvi-screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QORVI_BIN_DIR})

# Whether a window on the X screen looks as it does after painting itself
# whole, for scripts/client-by-hand.
add_executable(qorvi-repaint-check ${CMAKE_CURRENT_LIST_DIR}/demo/RepaintCheck.cpp)
target_link_libraries(qorvi-repaint-check PRIVATE qorviwin PkgConfig::SCREENSHOT_X11)
set_target_properties(qorvi-repaint-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QORVI_BIN_DIR})
