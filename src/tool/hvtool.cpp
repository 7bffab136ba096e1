// hvtool: the companion for the people who run and test the suite.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"hvtool: make, load, inspect and convert the suite's files"};
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
