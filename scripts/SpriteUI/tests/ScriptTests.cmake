# The UI layer's classes are scripts of the application's image, which the
# runtime opens so that their stored records resolve.
target_compile_definitions(SpriteUIScriptTests PRIVATE ORVEX_TEST_LOADS_APP_SCRIPTS)
