#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help, --version and mistakes are answered before anything opens.
  int exit_code = 0;
  if (answer_without_window(parse_command_line(args), "ArboletClassics", &exit_code)) return exit_code;
  // One App for the life of the process; it is large, so it lives on the heap.
  auto app = std::make_unique<App>();
  return app->run(args);
}
