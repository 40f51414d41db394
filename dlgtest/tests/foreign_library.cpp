// A shared library that is no link library: it loads, but neither of the
// functions dlgtest binds is in it.
extern "C" __attribute__((visibility("default"))) int foreign_library_answer() { return 42; }
