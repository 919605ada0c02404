# The CardDAV client: the sync's server over Qt Network (HTTP, TLS and the WebDAV XML). Included
# from this folder's CMakeLists.txt; the window and kalepo-cli link it beside the sync rules.
if(NOT KALEPO_DIRECTORY_ONLY)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network)
  add_library(kalepo_carddav STATIC
    ${CMAKE_CURRENT_LIST_DIR}/carddav_changes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_client.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_discovery.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_href.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_requests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/carddav_xml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_tls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_url_policy.cpp
  )
  target_include_directories(kalepo_carddav PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(kalepo_carddav PUBLIC kalepo_directory Qt6::Core Qt6::Network)
endif()
