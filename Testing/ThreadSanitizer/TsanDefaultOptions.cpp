// Run-time options of every test program built with ThreadSanitizer; the
// TSAN_OPTIONS environment variable still overrides them.
//
// - allocator_may_return_null: some tests ask for huge blocks on purpose and
//   expect null back, as from the system heap.
// - suppressions: reports that are understood and deliberate (see the file).
// - halt_on_error / exitcode: a report fails the test that caused it.
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1 halt_on_error=1 exitcode=66 second_deadlock_stack=1 "
           "suppressions=" ORVEX_TSAN_SUPPRESSIONS;
}
