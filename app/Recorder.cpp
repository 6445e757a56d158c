/*
 * Turns the input of a live session into script lines while it runs. Opening the recorder writes
 * the header; after that each frame's sample is turned into device commands, which are applied at
 * the same time to a copy of the shadow device, so the recorder knows what a replay would sample.
 * Frames are not written one by one but counted, and the count has to be flushed before any other
 * line, or that line would take effect too early in the replay. Finishing writes the last count
 * and makes later calls do nothing.
 */
#include "app/Recorder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>
#include <vector>

#include "engine/Engine.h"

namespace playset {

namespace {

// A delta with exactly these bits is left out of its frames line, so this has to equal the delta
// the script player uses when none is given.
constexpr float kStep = 1.0f / 60.0f;

// Compares bits rather than values: 0.0 and -0.0 count as different, and a NaN equals itself when
// its bits agree.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string pointText(Vec2 p) { return shortFloat(p.x) + " " + shortFloat(p.y); }

const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return "?";
}

// Says how two samples differ, empty when they are the same.
std::string difference(const Input& want, const Input& got) {
    // Checked first because the loop below indexes both samples with the same i.
    if (want.touchCount() != got.touchCount())
        return std::to_string(want.touchCount()) + " touches, the replay has " + std::to_string(got.touchCount());
    // Touches are compared by position in the list, so the same fingers in another order count as
    // a difference.
    for (int i = 0; i < want.touchCount(); ++i) {
        const Touch& a = want.touch(i);
        const Touch& b = got.touch(i);
        if (a.fingerId != b.fingerId || a.position != b.position || a.deltaPosition != b.deltaPosition ||
            a.phase != b.phase)
            return "touch " + std::to_string(i) + " is finger " + std::to_string(a.fingerId) + " " + phaseName(a.phase) +
                   " at " + pointText(a.position) + ", the replay has finger " + std::to_string(b.fingerId) + " " +
                   phaseName(b.phase) + " at " + pointText(b.position);
    }
    // The held state is compared along with the down and up edges, so a button that stays held
    // without a written line is noticed on later frames too.
    for (int b = 0; b < 3; ++b)
        if (want.mouseButtonDown(b) != got.mouseButtonDown(b) || want.mouseButtonUp(b) != got.mouseButtonUp(b) ||
            want.mouseButton(b) != got.mouseButton(b))
            return "mouse button " + std::to_string(b) + " differs" +
                   (b > 0 ? " (only the first button is recorded)" : "");
    if (want.mousePosition() != got.mousePosition()) return "the pointer position differs";
    if (want.backKeyReleased() != got.backKeyReleased()) return "the back key differs";
    return {};
}

// A path in a comment line must not break the line (and start a command).
std::string printable(std::string s) {
    // Bytes from 0x80 up are kept, so UTF-8 names survive. The cast is needed because a signed
    // char would make those bytes negative and thus smaller than 0x20.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return s;
}

// Finger 0 is written without its number: "touch down 5 6" against "touch 2 down 5 6".
std::string fingerWord(int id) { return id == 0 ? "touch " : "touch " + std::to_string(id) + " "; }

}  // namespace

std::string shortFloat(float f) {
    // The shortest form of a float fits well within 32 characters, so ec is not checked.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, end);
}

std::unique_ptr<Recorder> Recorder::open(const std::filesystem::path& file, Engine& engine, const Options& options,
                                         std::string& error) {
    std::unique_ptr<Recorder> r(new Recorder());
    std::error_code ec;
    // The error_code overload does not throw; a file that does not exist yet gives false and is
    // created below.
    if (std::filesystem::is_directory(file, ec)) {
        error = file.string() + " is a directory";
        return nullptr;
    }
    r->out_.open(file, std::ios::trunc);
    if (!r->out_) {
        error = "cannot write " + file.string();
        return nullptr;
    }
    r->line("# playset recording; replay it with: playset --headless --script " + printable(file.filename().string()));
    if (!options.contentDir.empty()) r->line("# recorded with --content " + printable(options.contentDir));
    r->line("# data directory: " + printable(engine.dataDirectory().string()) +
            " (a replay sees the same scene only with the same save files and settings)");
    // The parser takes seed and scene only before the first command, and a screen line there sets
    // the starting size, so these three come ahead of everything afterFrame writes.
    r->line("seed " + std::to_string(engine.config().seed));
    r->line("scene " + std::to_string(engine.activeSceneIndex()));
    r->width_ = engine.screen().width;
    r->height_ = engine.screen().height;
    r->line("screen " + std::to_string(r->width_) + " " + std::to_string(r->height_));
    r->shadow_.touchDrivesMouse = true;  // as a replay's device
    return r;
}

void Recorder::line(const std::string& text) {
    out_ << text << "\n" << std::flush;
}

// Writes the counted frames with their shared delta and leaves the count at 0. With 2500000
// pending it writes 1000000, 1000000 and 500000. With none pending it writes nothing, so callers
// need not check first.
void Recorder::flushFrames() {
    // Chunks a script accepts in one line, however long the session sat idle.
    constexpr long long kChunk = 1000000;
    while (pendingFrames_ > 0) {
        const long long n = std::min(pendingFrames_, kChunk);
        std::string l = "frames " + std::to_string(n);
        if (!sameBits(pendingDelta_, kStep)) l += " " + shortFloat(pendingDelta_);
        line(l);
        pendingFrames_ -= n;
    }
}

// A frame's commands must stand before the frames line that includes it, so the frame is only
// counted here and written later. After 10 idle frames and a touch in the 11th, the script gets
// "frames 10", then the touch, and the 11th starts a new count.
void Recorder::afterFrame(Engine& engine, float delta) {
    if (finished_) return;
    ++frame_;
    const Input& real = engine.input();
    std::vector<std::string> cmds;
    std::vector<std::string> notes;

    if (engine.screen().width != width_ || engine.screen().height != height_) {
        width_ = engine.screen().width;
        height_ = engine.screen().height;
        cmds.push_back("screen " + std::to_string(width_) + " " + std::to_string(height_));
    }

    // Touches: the device events that make the shadow sample the same phases and positions.
    InputDevice trial = shadow_;
    // Each command goes both into cmds as text and into trial as a device event; the two have to
    // stay in step or the check at the end compares the wrong thing.
    for (const Touch& t : real.touches()) {
        const std::string f = fingerWord(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                if (fingersDown_.count(t.fingerId)) {
                    // The device replaced a finger that never lifted; up-then-down samples the same.
                    cmds.push_back(f + "up");
                    trial.touchUp(t.fingerId);
                }
                cmds.push_back(f + "down " + pointText(t.position));
                trial.touchDown(t.fingerId, t.position);
                fingersDown_.insert(t.fingerId);
                break;
            case TouchPhase::Moved:
                // The parser refuses a move or an up for a finger that is not down, so such a
                // touch is left out and shows up in the difference note instead.
                if (!fingersDown_.count(t.fingerId)) break;
                cmds.push_back(f + "move " + pointText(t.position));
                trial.touchMove(t.fingerId, t.position);
                break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (!fingersDown_.count(t.fingerId)) break;
                // A finger can move in the very frame it lifts. The up carries no position, so a
                // move has to bring the finger there first.
                if (t.deltaPosition != Vec2(0.0f)) {
                    cmds.push_back(f + "move " + pointText(t.position));
                    trial.touchMove(t.fingerId, t.position);
                }
                cmds.push_back(f + (t.phase == TouchPhase::Ended ? "up" : "cancel"));
                if (t.phase == TouchPhase::Ended)
                    trial.touchUp(t.fingerId);
                else
                    trial.touchCancel(t.fingerId);
                fingersDown_.erase(t.fingerId);
                break;
        }
    }

    // The mouse: only what the touches do not already explain.
    {
        // Samples a copy, so that trial itself is sampled just once for the frame, at the end.
        InputDevice probe = trial;
        Input p;
        probe.sample(p);
        const Vec2 pos(real.mousePosition());
        // A touch can drive the mouse by itself, and then no mouse line is needed. mouseHeld_
        // keeps written downs and ups alternating, as the parser demands.
        if (real.mouseButtonDown(0) && !p.mouseButtonDown(0) && !mouseHeld_) {
            cmds.push_back("mouse down " + pointText(pos));
            trial.mouseDown(0, pos);
            mouseHeld_ = true;
        } else if (real.mouseButtonUp(0) && !p.mouseButtonUp(0) && mouseHeld_) {
            cmds.push_back("mouse up");
            trial.mouseUp(0);
            mouseHeld_ = false;
        }
        // Probes again because a mouse down written just above may already have put the pointer at
        // pos.
        InputDevice probe2 = trial;
        probe2.sample(p);
        if (Vec2(p.mousePosition()) != pos) {
            cmds.push_back("mouse move " + pointText(pos));
            trial.mouseMove(pos);
        }
    }
    if (real.backKeyReleased()) {
        cmds.push_back("key back");
        trial.backKey();
    }

    // The shadow keeps the result of the written commands, not of the real device, so the next
    // frame starts from the state a replay would be in.
    trial.sample(shadowInput_);
    shadow_ = trial;
    const std::string diff = difference(real, shadowInput_);

    // A frames line holds a single delta, so a changed delta ends the count just as a new command
    // or note does.
    if (!cmds.empty() || !diff.empty() || (pendingFrames_ > 0 && !sameBits(delta, pendingDelta_))) flushFrames();
    if (!diff.empty()) line("# note: frame " + std::to_string(frame_) + " cannot be written exactly: " + diff);
    for (auto& c : cmds) line(c);
    pendingDelta_ = delta;
    ++pendingFrames_;
}

// The flush comes first so that the load lands after the frames that have already run.
void Recorder::sceneLoaded(int buildIndex) {
    if (finished_) return;
    flushFrames();
    line("load-scene " + std::to_string(buildIndex));
}

void Recorder::clicked(const std::string& nodePath) {
    if (finished_) return;
    flushFrames();
    // The @ stands before the quote, and tokenize joins both into one word. Quotes and backslashes
    // are escaped the way it undoes them: a node named a"b is written as @"a\"b".
    std::string quoted = "@\"";
    for (char ch : nodePath) {
        if (ch == '"' || ch == '\\') quoted += '\\';
        quoted += ch;
    }
    line("click " + quoted + "\"");
}

void Recorder::finish() {
    if (finished_) return;
    flushFrames();
    finished_ = true;
    out_.flush();
}

}  // namespace playset
