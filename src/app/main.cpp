#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // One App for the life of the process; it is large, so it lives on the heap.
  auto app = std::make_unique<App>();
  return app->run(args);
}
