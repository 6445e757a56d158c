/*
 * Parses the words after "content" into a verb, a flag and at most one directory, then runs either
 * a formatting pass or a checking pass over that directory. Both passes refuse a path that is not
 * a directory before doing anything else. Formatting works one file at a time: read the bytes,
 * build the canonical text in memory, compare, and write only on a difference, so one broken file
 * does not stop the rest. Checking leaves the loading to checkContent and only prints and counts
 * what it reports. The number each pass returns is passed on unchanged as the exit code.
 */
#include "app/ContentTool.h"

#include <filesystem>
#include <ostream>
#include <set>

#include "app/SceneDump.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ContentFormat.h"
#include "engine/content/JsonText.h"

namespace playset {

namespace fs = std::filesystem;

namespace {

const char* kContentUsage =
    "usage: playset content fmt [--check] [DIR]   write every file of DIR in the canonical layout\n"
    "       playset content check [DIR]         load everything in DIR and list every problem\n"
    "DIR is the built-in content directory when left out.\n";

int checkTree(const fs::path& dir, std::ostream& out, std::ostream& err) {
    if (!fs::is_directory(dir)) {
        err << "playset content check: " << dir.string() << " is not a directory\n";
        return 2;
    }
    const ContentReport report = checkContent(dir);
    // One file can have several problems, so file names go through a set: three problems spread
    // over two files end as "3 problems in 2 files".
    std::set<std::string> files;
    for (const LoadError& p : report.problems) {
        out << p.what() << "\n";
        files.insert(p.file);
    }
    if (report.problems.empty()) {
        out << "content check: " << report.filesChecked << " files, no problems\n";
        return 0;
    }
    out << "content check: " << report.problems.size() << (report.problems.size() == 1 ? " problem" : " problems")
        << " in " << files.size() << (files.size() == 1 ? " file" : " files") << "\n";
    return 2;
}

int formatTree(const fs::path& dir, bool checkOnly, std::ostream& out, std::ostream& err) {
    if (!fs::is_directory(dir)) {
        err << "playset content fmt: " << dir.string() << " is not a directory\n";
        return 2;
    }
    int changed = 0, broken = 0;
    for (const fs::path& rel : contentJsonFiles(dir)) {
        const fs::path file = dir / rel;
        std::string text, formatted;
        try {
            text = readFileBytes(file);
            formatted = formatContentText(text, rel);
        } catch (const JsonSyntaxError& e) {
            // A syntax error carries a position, so it gets its own handler and a LINE:COLUMN
            // prefix; the general handler below has only a message to print.
            err << rel.generic_string() << ":" << e.pos.line << ":" << e.pos.column << ": not valid JSON: " << e.reason << "\n";
            ++broken;
            continue;
        } catch (const std::exception& e) {
            err << rel.generic_string() << ": " << e.what() << "\n";
            ++broken;
            continue;
        }
        // The comparison covers the whole text, and a file that is already canonical is never
        // opened for writing.
        if (formatted == text) continue;
        ++changed;
        if (checkOnly) {
            out << rel.generic_string() << ": not in the canonical layout\n";
            continue;
        }
        std::string error;
        if (!writeTextFile(file, formatted, error)) {
            err << rel.generic_string() << ": " << error << "\n";
            ++broken;
            continue;
        }
        out << rel.generic_string() << ": formatted\n";
    }
    // Broken files outrank uncanonical ones: with --check, one unreadable file and three
    // uncanonical files give 2, not 1. Without --check, changed files have already been rewritten,
    // so they alone still give 0.
    if (broken) return 2;
    if (checkOnly && changed) {
        out << changed << (changed == 1 ? " file is" : " files are") << " not canonical; run: playset content fmt "
            << dir.string() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int runContentTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Asking for help prints the usage to out and succeeds; giving no words at all prints the same
    // text to err and returns 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? err : out) << kContentUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string& verb = args[0];
    bool checkOnly = false;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // --check counts as a flag only for fmt. After any other verb it falls into the next
        // branch and is refused as unknown.
        if (args[i] == "--check" && verb == "fmt") checkOnly = true;
        else if (!args[i].empty() && args[i][0] == '-') {
            err << "playset content " << verb << ": unknown flag '" << args[i] << "'\n" << kContentUsage;
            return 2;
        } else rest.push_back(args[i]);
    }
    if (rest.size() > 1) {
        err << "playset content " << verb << ": one directory at most\n" << kContentUsage;
        return 2;
    }
    const fs::path dir = rest.empty() ? fs::path(PLAYSET_CONTENT_DIR) : fs::path(rest[0]);
    if (verb == "fmt") return formatTree(dir, checkOnly, out, err);
    if (verb == "check") return checkTree(dir, out, err);
    err << "playset content: unknown command '" << verb << "'\n" << kContentUsage;
    return 2;
}

}  // namespace playset
