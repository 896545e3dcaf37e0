/* A module for the loader tests: one function and one counter that tells whether the module
   was loaded anew (a fresh copy starts at zero). */
int ZentTestCounter = 0;

int ZentTestNext(void) {
    return ++ZentTestCounter;
}
