// Pango, glib, cairo and fontconfig are not built with ThreadSanitizer: they
// synchronise through their own futex-based locks and atomics, which the
// sanitizer cannot see, so it reports the hand-over of their caches as races.
// Our own calls into them are serialised by the drawing layer's text lock.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libfontconfig.so.1\n"
         "race:libglib-2.0.so.0\n"
         "race:libgobject-2.0.so.0\n"
         "race:libpango-1.0.so.0\n"
         "race:libpangoft2-1.0.so.0\n"
         "race:libpangocairo-1.0.so.0\n"
         "race:libcairo.so.2\n"
         "race:libharfbuzz.so.0\n"
         "race:libfreetype.so.6\n";
}
