# The presenter demo that scripts/xvfb-check runs under Xvfb. The presenters
# themselves are built into qorviwin (platform/win/CMakeLists.txt).
add_executable(qorvi-present-demo ${CMAKE_CURRENT_LIST_DIR}/demo/PresentDemo.cpp)
target_link_libraries(qorvi-present-demo PRIVATE qorviwin)
set_target_properties(qorvi-present-demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QORVI_BIN_DIR})
