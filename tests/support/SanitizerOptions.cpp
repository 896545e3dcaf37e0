// Sanitizer defaults for every test program, kept here so that a plain `ctest`, a test run by
// hand and gtest's test discovery all behave alike.
//
// The leak suppressions cover libraries that keep process-lifetime caches on purpose (Qt's
// plugin and font caches, fontconfig, Mesa's drivers); leaks in our own code are never
// suppressed.

extern "C" {

const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0:strict_string_checks=1:"
           "detect_stack_use_after_return=1:check_initialization_order=1:"
           // GCC 12's leak checker can crash scanning a dynamic TLS block of Mesa's drivers
           // after every test has passed ("Tracer caught signal 11"), depending on where the
           // block lands; dynamic TLS is left out of the scan, the leak check stays on.
           "intercept_tls_get_addr=0";
}

// The record files' tests fork writers from a process whose workers run, and the children
// start workers of their own (the library's fork rule): ThreadSanitizer's default is to end
// such a child, as it cannot vouch for its own state there.
const char* __tsan_default_options() {
    return "die_after_fork=0:second_deadlock_stack=1";
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libQt6Core\n"
           "leak:libQt6Gui\n"
           "leak:libQt6Widgets\n"
           "leak:libqoffscreen\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libglib\n"
           "leak:libdbus\n";
}

} // extern "C"
