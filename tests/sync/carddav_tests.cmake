# The CardDAV client against Radicale (python3-radicale) started by each test on 127.0.0.1, and
# against small scripted servers for what Radicale never does (cut listings, hostile answers).
# Included from this folder's CMakeLists.txt.
if(NOT KALEPO_DIRECTORY_ONLY)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network)
  add_library(kalepo_radicale_server STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../support/radicale_server.cpp)
  target_include_directories(kalepo_radicale_server PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
  target_link_libraries(kalepo_radicale_server PUBLIC kalepo_test_support Qt6::Core Qt6::Network)

  add_executable(carddav_client_tests
    ${CMAKE_CURRENT_LIST_DIR}/carddav_test_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_scripted_server.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_xml_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_href_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_http_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_protocol_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_radicale_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_security_test.cpp
  )
  target_link_libraries(carddav_client_tests PRIVATE kalepo_carddav kalepo_radicale_server
    kalepo_vcard GTest::gtest)
  gtest_discover_tests(carddav_client_tests DISCOVERY_TIMEOUT 60)
endif()
