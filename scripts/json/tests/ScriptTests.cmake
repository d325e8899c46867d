# The cross-check of well-formed documents: Python's json module reads each
# document in tests/documents/ and writes the listing the node tree must give
# (json_flatten.py); the test program compares its own listing with it.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
file(GLOB json_documents CONFIGURE_DEPENDS ${dir}/tests/documents/*.json)
set(json_expected_dir ${CMAKE_CURRENT_BINARY_DIR}/json-expected)
add_custom_command(OUTPUT ${json_expected_dir}/stamp
                   COMMAND ${Python3_EXECUTABLE} ${dir}/tests/json_flatten.py ${json_expected_dir} ${json_documents}
                   COMMAND ${CMAKE_COMMAND} -E touch ${json_expected_dir}/stamp
                   DEPENDS ${dir}/tests/json_flatten.py ${json_documents}
                   COMMENT "Listing the JSON test documents with Python's json module")
add_custom_target(JsonExpectedListings DEPENDS ${json_expected_dir}/stamp)
add_dependencies(${program} JsonExpectedListings)
target_compile_definitions(${program} PRIVATE JSON_EXPECTED_DIR="${json_expected_dir}")
