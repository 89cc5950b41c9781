// A library without the application entry, for the loader's tests.
extern "C" __attribute__((visibility("default"))) int quillon_something_else() { return 0; }
