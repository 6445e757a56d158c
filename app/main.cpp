/*
 * Picks what the program does from its first argument: the level, monkey or content tool, each
 * given the arguments after its name, or else the game itself. The chosen runner's result is the
 * process exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/ContentTool.h"
#include "app/LevelTool.h"
#include "app/Monkey.h"
#include "app/Options.h"
#include "app/Runners.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "level") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return playset::runLevelTool(args, std::cout, std::cerr);
    }
    if (argc >= 2 && std::string(argv[1]) == "monkey") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return playset::monkey::runMonkey(args, std::cout, std::cerr);
    }
    if (argc >= 2 && std::string(argv[1]) == "content") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return playset::runContentTool(args, std::cout, std::cerr);
    }
    playset::Options options;
    // A returned code ends the program here; an empty result means the options are filled in and a
    // run can start.
    if (auto code = playset::parseOptions(argc, argv, options, std::cout, std::cerr)) return *code;
#ifdef __EMSCRIPTEN__
    if (!options.headless) return playset::runWeb(options);
#endif
    return options.headless ? playset::runHeadless(options) : playset::runDesktop(options);
}
