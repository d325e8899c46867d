# The kit's data is stored through the runtime's script fields, whose nested
# records must come from an opened image: the runtime opens the application's
# image, whose scripts the kit's classes are.
target_compile_definitions(SpriteKitScriptTests PRIVATE ORVEX_TEST_LOADS_APP_SCRIPTS)
