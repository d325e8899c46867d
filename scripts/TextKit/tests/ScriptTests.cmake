# The kit's font asset is read from its file: the runtime opens the
# application's image, whose scripts the kit's classes are.
target_compile_definitions(TextKitScriptTests PRIVATE ORVEX_TEST_LOADS_APP_SCRIPTS)
