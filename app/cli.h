// The command-line tool's subcommands.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "scenes/level_text.h"

namespace tomeli {

// Reads and parses a level file; errors (file:line:col: message) go to `err`.
std::optional<LevelDesc> loadLevelFile(const std::string& path, std::ostream& err);

// tomeli play-script FILE --swipes RRUL
int playScript(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// tomeli solve FILE; tomeli check [DIR]
int solveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* kGenerateUsage;
extern const char* kDailyUsage;
// tomeli generate --out DIR [--pieces ...] [--seed N] ...
int generateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// tomeli daily [--date YYYY-MM-DD] [--out FILE]: the day's puzzle
int dailyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tomeli
