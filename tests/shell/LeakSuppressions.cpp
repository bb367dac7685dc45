// Our SVG art with text goes through librsvg, pango and fontconfig, whose font caches live as long
// as the process and are never freed: not leaks of ours, so the leak checker skips them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
