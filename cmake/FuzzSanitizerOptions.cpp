// The fuzz targets' default AddressSanitizer settings (ASAN_OPTIONS still
// overrides them). Freed memory is held back for 64 MiB instead of 256: an
// input frees far less than that, so a use after free within it is still
// caught, while the JSON layers' 64 KiB blocks, allocated and freed by the
// dozen per input, no longer cycle through fresh pages on every input.
// The shadow of a large block is cleared by writing it rather than by mapping
// fresh pages over it: the decoders and the page engine allocate blocks of
// hundreds of KiB per input, and remapping their shadow flushed the page
// tables each time.
// A block keeps two frames of the stack that allocated or freed it. The fast
// unwinder follows frame pointers, and the system libraries (the C++ library's
// string and container code among them) keep none, so from the third frame on
// it reads whatever the stack holds: nearly every stack was new, the sanitizer
// keeps every stack it has seen for the life of the process, and the targets
// grew by hundreds of MiB in minutes. A report still shows the whole stack of
// the bad access; run the saved input again with malloc_context_size=30 for
// the whole stacks of the block.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=64:clear_shadow_mmap_threshold=67108864:malloc_context_size=2";
}

// The font and text libraries keep process-wide caches until the process ends
// (as in platform/testing/lsan.supp, which the tests read): not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so.1\n"
         "leak:libglib-2.0.so.0\n"
         "leak:libgobject-2.0.so.0\n"
         "leak:libpango-1.0.so.0\n"
         "leak:libpangoft2-1.0.so.0\n"
         "leak:libpangocairo-1.0.so.0\n"
         "leak:libharfbuzz.so.0\n"
         "leak:libcairo.so.2\n";
}
