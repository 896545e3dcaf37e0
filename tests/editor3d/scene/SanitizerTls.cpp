// GCC 12's leak checker takes a dynamic TLS block for one with a pre-2.25 glibc header when
// its address happens to fall at that header's size past a page boundary, reads the two words
// before it as a range and crashes scanning it, after every test has passed ("Tracer caught
// signal 11"). Mesa's drivers make such blocks; whether one lands there depends on the
// process's layout (it did for one test under ctest, never by hand). Dynamic TLS is then
// left out of the scan; the leak check itself stays on.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
