#pragma once
// Input scripts: what a finger does, one command a line, run headless at a fixed step.
// docs/automation.md describes the language; this is its parser and its player.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace playset {

class Engine;
class Session;
struct Project;

namespace script {

constexpr float kFrameDelta = 1.0f / 60.0f;

// A place on the screen: screen pixels, a world point, or where a node is (found when used).
struct Point {
    enum class Kind { Screen, World, NodeAt } kind = Kind::Screen;
    Vec2 xy{0.0f};
    std::string path;  // NodeAt: "/A/B" or a bare name
};

enum class Op {
    Frames,  // wait and frames both become a number of frames
    Screen,
    TouchDown,
    TouchMove,
    TouchStay,
    TouchUp,
    TouchCancel,
    MouseDown,
    MouseMove,
    MouseUp,
    Drag,
    Press,
    Click,
    KeyBack,
    Dump,
    Expect,
    ExpectLog,
    Screenshot,
    LoadScene,
    Quit,
};

struct Command {
    int line = 0;
    std::string text;  // the line as written, for messages
    Op op = Op::Frames;
    long long count = 0;          // Frames: how many; Drag: moves; LoadScene: build index
    float delta = kFrameDelta;    // Frames: seconds per frame
    int finger = 0;               // touch commands
    int width = 0, height = 0;    // Screen
    Point a, b;                   // touch/mouse/drag points
    std::string path;             // Press, Click, Expect: node
    std::string field;            // Expect
    std::string valueText;        // Expect: VALUE as written (unquoted)
    nlohmann::json value;         // Expect: VALUE read as JSON when it is JSON, else the text
    bool valueQuoted = false;     // Expect: a quoted VALUE is always a string
    std::string file;             // Dump, Screenshot
    std::string text2;            // ExpectLog: the text
};

// A whole script. The settings at its top (seed, scene, screen) apply before the scene starts.
struct Script {
    std::optional<std::uint32_t> seed;
    std::optional<int> scene;
    std::optional<int> screenWidth, screenHeight;
    int seedLine = 0, sceneLine = 0, screenLine = 0;
    std::vector<Command> commands;
};

struct ParseError {
    int line = 0;
    std::string message;
};

// Parses and checks the whole text. `project` (when given) checks build indices.
// Returns false and fills `error` with the first bad line.
bool parse(std::string_view text, const Project* project, Script& out, ParseError& error);

// Plays a script on a session, frame by frame, so a windowed runner can draw in between:
//     while (auto delta = player.advance()) session.step(*delta);
// advance() does every command up to the next frame and returns that frame's delta; none when
// the script is over (exitCode() says how it went; messages went to `err`).
class Player {
public:
    Player(Session& session, const Script& script, std::string label, std::ostream& err);
    std::optional<float> advance();
    bool finished() const { return finished_; }
    // 0 ran to the end (or quit), 1 a file could not be written or a scene would not load,
    // 3 an expectation failed (including "no such node" and the like).
    int exitCode() const { return exitCode_; }
    // The script said quit: the run ends here.
    bool quitRequested() const { return quit_; }

private:
    // Runs the current command; true when it wants a frame before going on.
    bool perform(const Command& c);
    void fail(const Command& c, int code, const std::string& message);
    bool resolve(const Command& c, const Point& p, Vec2& screen);

    Session& session_;
    const Script& script_;
    std::string label_;
    std::ostream& err_;
    std::size_t pc_ = 0;
    long long step_ = 0;  // progress inside a command that takes frames
    Vec2 from_{0.0f}, to_{0.0f};
    bool finished_ = false;
    bool quit_ = false;
    int exitCode_ = 0;
};

// The JSON value at FIELD of a node dump (see SceneDump.h): "position.x", "activeSelf",
// "Interactable.isAllowToDrag", "SpriteRenderer[1].color.a". False with the reason when absent.
bool lookupField(const nlohmann::ordered_json& nodeDump, const std::string& field, nlohmann::ordered_json& out,
                 std::string& why);
// Does `found` match what an expect line asked for (numbers within 1e-4)?
bool matches(const Command& expect, const nlohmann::ordered_json& found);

// A file name from a script: relative, inside the current directory. False with the reason.
bool safeScriptPath(const std::string& file, std::string& why);

}  // namespace script
}  // namespace playset
