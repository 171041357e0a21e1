/* A plain C program that loads one library at run time, calls some of its
   exports and returns from main without unloading it, as a host program of
   the library would: the library's static objects then go down with the
   process. Arguments: the library, then exports as NAME (int f(void)) or
   NAME=N (int f(int)). Exits 0 when everything loaded and was called. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*NoArgument)(void);
typedef int (*IntArgument)(int);

static int Call(void* library, const char* spec) {
  char name[128];
  const char* equals = strchr(spec, '=');
  size_t length = equals != NULL ? (size_t)(equals - spec) : strlen(spec);
  if (length == 0 || length >= sizeof(name)) return 0;
  memcpy(name, spec, length);
  name[length] = '\0';
  void* symbol = dlsym(library, name);
  if (symbol == NULL) {
    fprintf(stderr, "exit-host: no export %s\n", name);
    return 0;
  }
  if (equals != NULL) {
    IntArgument function;
    memcpy(&function, &symbol, sizeof(function));
    function(atoi(equals + 1));
  } else {
    NoArgument function;
    memcpy(&function, &symbol, sizeof(function));
    function();
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: exit-host LIBRARY [EXPORT[=N]]...\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "exit-host: %s\n", dlerror());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    if (!Call(library, argv[i])) return 1;
  }
  return 0;
}
