# logitbench: the cost of a Logit call while the log is off, against an empty function call.
if(OXLAN_WINDOWS)
  add_executable(logitbench ${CMAKE_CURRENT_LIST_DIR}/logitbench.cpp)
  target_link_libraries(logitbench PRIVATE oxlan)
endif()
