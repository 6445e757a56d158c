/*
 * Drives the game with random but seeded input for a set number of events and checks, while it
 * runs, for broken numbers, stuck state, lost objects and growth. The main loop plans one gesture
 * into a queue, applies it step by step through the engine's touch input or SDL event translation,
 * and lets frames pass after each step. At intervals a checkpoint lifts all fingers, waits, runs
 * the slower checks and takes a memory sample. Faults are merged into a report whose event count,
 * trace and state hash allow runs to be compared. The command-line part below builds the
 * configuration and a headless session for it.
 */
#include "app/Monkey.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
// The sanitizer runtime's count of heap bytes in use (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define PLAYSET_MONKEY_SANITIZED 1
#else
#include <malloc.h>
#endif

#include "app/Options.h"
#include "app/SceneDump.h"
#include "app/Session.h"
#include "backend/SdlInput.h"
#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "engine/ui/UIElements.h"
#include "game/characters/CharacterBarController.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "game/interaction/Interactable.h"

namespace playset::monkey {

// Faults the monkey finds today that are being mended on other branches. Keep it short and
// remove an entry as soon as its fix is on main.
const std::vector<KnownFault>& knownFaults() {
    // An entry matches on the check's name and a scene, where a negative scene matches any scene.
    // While the list is empty each fault counts as unknown, so fault() ends the run at the first
    // one.
    static const std::vector<KnownFault> list = {};
    return list;
}

namespace {

// Time advances by this fixed step whatever the real clock says, so 60 frames are one second of
// game time in the waits of checkpoint().
constexpr float kFrame = 1.0f / 60.0f;
constexpr std::size_t kMiB = std::size_t{1} << 20;

// ---- where a crash happened -------------------------------------------------------------------
// A crash or a sanitizer report ends the process; this note says which event of which seed.
std::uint32_t gSeed = 0;
// The play loop writes these and the crash handler reads them, so they are volatile to make each
// store reach memory. The event number changes inside count(), but the scene is refreshed after a
// step is done; a crash during a scene change therefore names the scene in which the step began.
volatile long long gEvent = -1;
volatile int gScene = -1;
// Is 1 from the start of run() until its loop and last checkpoint are over. A crash outside that
// span prints no note, since it belongs to no event.
volatile sig_atomic_t gArmed = 0;

// Writes a decimal number at p and moves p past it, without a terminator; the caller must have the
// room. Digits come out lowest first, so they are collected and copied backwards: -42 gives u =
// 42, digits "24", text "-42". Negating in unsigned arithmetic also works for the smallest long
// long, whose positive value does not fit the signed type. The do loop makes 0 print as "0".
void appendNumber(char*& p, long long v) {
    char digits[24];
    int n = 0;
    bool negative = v < 0;
    unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u && n < 23);
    if (negative) *p++ = '-';
    while (n) *p++ = digits[--n];
}

void appendText(char*& p, const char* s) {
    while (*s) *p++ = *s++;
}

// Async-signal-safe: no allocation, no stdio.
void writeCrashNote() {
    if (!gArmed) return;
    // The appends do not check for room. The fixed words take 34 characters and the longest seed,
    // event and scene take 10, 20 and 11, so at most 75 bytes are used.
    char buf[192];
    char* p = buf;
    appendText(p, "monkey: CRASH seed ");
    appendNumber(p, gSeed);
    appendText(p, " event ");
    appendNumber(p, gEvent);
    appendText(p, " scene ");
    appendNumber(p, gScene);
    appendText(p, "\n");
    ssize_t ignored = ::write(2, buf, static_cast<std::size_t>(p - buf));
    (void)ignored;
}

#if PLAYSET_MONKEY_SANITIZED
void onSanitizerDeath() { writeCrashNote(); }
#else
// Puts the default action back and raises the signal again, so the process still ends by that
// signal and its parent sees the true cause instead of a normal exit.
void onFatalSignal(int sig) {
    writeCrashNote();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

// May be called for several runs in one process: the handlers are installed once, while the flag
// is set each time because run() clears it at its end.
void armCrashNote() {
    static bool installed = false;
    gArmed = 1;
    if (installed) return;
    installed = true;
#if PLAYSET_MONKEY_SANITIZED
    // The sanitizers own the fatal signals; they call this before they end the process.
    __sanitizer_set_death_callback(onSanitizerDeath);
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction sa {};
        sa.sa_handler = onFatalSignal;
        // SA_RESETHAND restores the default action on entry, so a second fault inside the handler
        // ends the process instead of looping. SA_NODEFER leaves the signal unblocked, so the
        // raise() in the handler takes effect at once.
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
#endif
}

// ---- memory -------------------------------------------------------------------------------------
std::size_t heapInUse() {
#if PLAYSET_MONKEY_SANITIZED
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    const struct mallinfo m = ::mallinfo();  // the browser's C library has only the older call
    return static_cast<std::size_t>(m.uordblks) + static_cast<std::size_t>(m.hblkhd);
#else
    const struct mallinfo2 m = ::mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not in uordblks; without the sum,
    // a leak of big buffers would not show.
    return m.uordblks + m.hblkhd;
#endif
}

// The first two numbers of statm are the total and resident size in pages, hence the
// multiplication by the page size. Where the file cannot be read both stay 0 and the result is 0;
// the figure is printed but no check compares it.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::string mib(std::size_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MiB", static_cast<double>(bytes) / static_cast<double>(kMiB));
    return buf;
}

// Three significant digits keep fault messages short: 12.3456 prints as "12.3". Infinities and NaN
// print as words, which the finiteness faults rely on to show what went wrong.
std::string num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", static_cast<double>(v));
    return buf;
}

std::string vec(Vec3 v) { return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")"; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// ---- the gestures -------------------------------------------------------------------------------
enum class Kind { Down, Move, Up, Cancel, MouseDown, MouseMove, MouseUp, Back, Resize, FocusLost, Wait };

// One input change and the frames that pass after it. Points are screen pixels, bottom-left.
struct Step {
    // The kind decides which other fields count: w and h matter for Resize, and for Up and Cancel
    // the point goes into the trace but is not passed to the input device. The frames pass even
    // when apply() ignores the input itself, so dropping a step never shortens the timing of a
    // gesture.
    Kind kind = Kind::Wait;
    int finger = 0;
    Vec2 p{0.0f};
    int w = 0, h = 0;
    int frames = 0;
};

// Sizes a tablet, a phone or a desktop window takes, both ways round.
constexpr std::pair<int, int> kScreens[] = {
    {1200, 800}, {800, 1200}, {700, 700}, {1500, 600}, {1024, 768}, {768, 1024},
    {1920, 1080}, {1080, 1920}, {2400, 1080}, {640, 480}, {480, 640}, {360, 780},
};

// One object plays one run: counters, held fingers and samples are not reset by run(). The host,
// its engine and both streams are held by reference and must outlive it.
class Monkey {
public:
    Monkey(Host& host, const Config& config, std::ostream& out, std::ostream& err)
        : host_(host), engine_(host.engine), config_(config), out_(out), err_(err),
          rng_(config.seed * 2654435761u + 0x6d6f6e6bu) {}

    Report run();

private:
    // -- dice
    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Takes values from lo up to hi, while roll() can return both of its ends; both need lo <= hi.
    // All dice share one generator, so adding, removing or reordering a single draw changes
    // everything that follows for a given seed.
    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }

    // -- the screen and what is on it
    Vec2 screen() const {
        return Vec2(static_cast<float>(engine_.screen().width), static_cast<float>(engine_.screen().height));
    }
    // The largest coordinate is the size minus one: on a 1200 wide screen x ends at 1199. Both
    // sides must be at least 1, because std::clamp needs its lower bound not to exceed the upper.
    Vec2 clampToScreen(Vec2 p) const {
        const Vec2 s = screen();
        return Vec2(std::clamp(p.x, 0.0f, s.x - 1.0f), std::clamp(p.y, 0.0f, s.y - 1.0f));
    }
    bool onScreen(Vec2 p) const {
        const Vec2 s = screen();
        return p.x >= 0.0f && p.y >= 0.0f && p.x < s.x && p.y < s.y;
    }
    Vec2 anyPoint();
    Vec2 near(Vec2 p, float radius) { return clampToScreen(p + Vec2(real(-radius, radius), real(-radius, radius))); }
    std::vector<Vec2> draggablePoints();
    std::vector<Vec2> stationPoints();
    std::vector<Vec2> buttonPoints();
    Vec2 pick(const std::vector<Vec2>& points) {
        // Falls back to a random point when the scene offers no such target, so a gesture can
        // still be planned and roll() is never called with an empty range.
        return points.empty() ? anyPoint() : points[static_cast<std::size_t>(roll(0, static_cast<int>(points.size()) - 1))];
    }
    Vec2 targetPoint();

    // -- planning: a gesture at a time, into the queue
    void plan();
    // Only queues the step; the engine sees nothing until apply() takes it out. Kinds that need a
    // size are built as a Step by hand, because this leaves w and h at 0.
    void push(Kind k, int finger, Vec2 p, int frames) { queue_.push_back(Step{k, finger, p, 0, 0, frames}); }
    // Gives 0 frames in 10% of cases, 1 in 76.5% and 2 to 4 in the remaining 13.5%. With 0 the
    // next move arrives in the same frame, so the game also meets several moves between two
    // updates.
    int pace() { return chance(0.1) ? 0 : chance(0.85) ? 1 : roll(2, 4); }
    void path(Kind move, int finger, Vec2 from, Vec2 to, int moves);
    void tap(int finger, Vec2 p);
    void drag(Vec2 from, Vec2 to, int moves);
    void severalFingers();
    void cancelled();
    void mouseDrag();
    void mouseClick();
    void mash();
    void resize(bool midDrag);
    // Is 0 in 70% of cases, 1 to 9 in 15% and 100 to 100000 in 15%, so game code that expects
    // small or consecutive finger ids is put to the test. Gestures with more fingers count upwards
    // from this id.
    int fingerBase() { return chance(0.7) ? 0 : chance(0.5) ? roll(1, 9) : roll(100, 100000); }

    // -- doing
    void apply(const Step& s);
    void count(const Step& s);
    void frames(int n);
    void liftAll();
    void relaunchIfQuit();
    bool openScene(int buildIndex);
    void checkpoint();

    // -- checks
    void fault(const std::string& check, const std::string& detail);
    void checkFrame();
    void checkReleased();
    void checkSettled();
    void checkGrowth(const Sample& s);
    std::vector<Node*> allNodes() const;

    Host& host_;
    Engine& engine_;
    Config config_;
    std::ostream& out_;
    std::ostream& err_;
    std::mt19937 rng_;
    Report report_;

    std::deque<Step> queue_;
    // Holds an id from the moment its touchDown is sent until its touchUp or touchCancel is. The
    // mouse's finger is not in here; mouseHeld_ stands for it.
    std::map<int, Vec2> fingers_;  // down, with their last point
    bool mouseHeld_ = false;
    // Stays empty until the first mouse step, so a resize does not invent a pointer movement in a
    // run that has not used the mouse.
    std::optional<Vec2> mouse_;  // where the monkey last put the pointer
    // The mouse, the back key and the window's focus go through the desktop's own translation
    // of SDL events, where the left button is a finger.
    backend::InputTranslator desktop_;
    void sendMouse(Uint32 type, Vec2 p);
    long long event_ = 0;
    // Counts the frames run through frames(); the single step that relaunchIfQuit() takes on its
    // own is not included.
    long long frame_ = 0;
    long long relaunches_ = 0;
    // The event count at the latest checkpoint, compared with event_ so that the same moment is
    // not checked twice. It starts at -1 because event_ starts at 0: a run of zero events still
    // gets its one checkpoint.
    long long lastCheckpoint_ = -1;
    // Once set, frames() does nothing more and the main loop ends. Code that calls frames() must
    // look at it before it goes on to judge the scene.
    bool stop_ = false;
    // The last touch to go was cancelled: the carried toy stays carried, by design, until the
    // next touch ends, so the release checks wait for a checkpoint after a touch that lifted.
    bool lastEndCancelled_ = false;
    long long releaseChecksSkipped_ = 0;
    // A position in the count of all lines ever logged, not an index into the lines still kept, so
    // it stays valid when the log drops old ones.
    std::size_t logSeen_ = 0;
    int visitScene_ = -1;  // the scene this stay is about (-1: whatever is open)
    int stayScene_ = -1;   // the scene the current stay's samples belong to
    // Samples taken since the scene last changed between checkpoints, in order of time;
    // checkGrowth() compares the newest with the older half.
    std::vector<Sample> stay_;
    // The first sample of each scene in this run. It is never overwritten, so slow growth over
    // many visits is measured against the first one and not against the visit before.
    std::map<int, Sample> firstOfScene_;
    std::set<std::pair<std::string, int>> seen_;
};

Vec2 Monkey::anyPoint() {
    const Vec2 s = screen();
    // Children hit the very edges of the glass often.
    if (chance(0.06)) {
        // With the origin at the bottom left, 0 is the left edge, 1 the right, 2 the bottom and 3
        // the top. About one point in seventeen lands here.
        const int edge = roll(0, 3);
        if (edge == 0) return Vec2(0.0f, real(0.0f, s.y - 1.0f));
        if (edge == 1) return Vec2(s.x - 1.0f, real(0.0f, s.y - 1.0f));
        if (edge == 2) return Vec2(real(0.0f, s.x - 1.0f), 0.0f);
        return Vec2(real(0.0f, s.x - 1.0f), s.y - 1.0f);
    }
    return Vec2(real(0.0f, s.x - 1.0f), real(0.0f, s.y - 1.0f));
}

// Where a finger picks up each draggable toy on the screen: its collider's middle.
std::vector<Vec2> Monkey::draggablePoints() {
    std::vector<Vec2> out;
    Camera* cam = engine_.mainCamera();
    if (!cam) return out;
    for (Interactable* it : engine_.findObjectsOfType<Interactable>()) {
        if (!it->isActiveAndEnabled() || !it->isAllowToDrag) continue;
        Vec3 world = it->node()->position();
        // The node's own position is used when the collider is missing or switched off.
        // checkSettled() locates toys in the same way, so both mean the same spot.
        if (auto* col = it->node()->getComponent<Collider2D>(); col && col->isActiveAndEnabled()) world = col->bounds().center;
        const Vec2 p(cam->worldToScreen(world));
        if (onScreen(p)) out.push_back(p);
    }
    return out;
}

// Anything else a finger can press in the world: levers, buttons on machines, taps.
std::vector<Vec2> Monkey::stationPoints() {
    std::vector<Vec2> out;
    Camera* cam = engine_.mainCamera();
    if (!cam) return out;
    // orthographicSize is half the height of the view, hence the doubling: a size of 5 gives a
    // view 10 units high, and colliders taller than 6 units are then left out below.
    const float viewH = 2.0f * cam->orthographicSize;
    for (Collider2D* col : engine_.findObjectsOfType<Collider2D>()) {
        // Colliders that belong to an Interactable are the business of draggablePoints(), and the
        // ground would otherwise take a share of the presses.
        if (!col->isActiveAndEnabled() || col->node()->getComponentInParent<Interactable>()) continue;
        if (col->node()->tag == "Ground") continue;
        const Bounds b = col->bounds();
        if (b.size.y > viewH * 0.6f) continue;  // walls and floors, not stations
        // Aims up to 30% of the size from the centre on each axis, which stays inside the bounding
        // box: a collider 2 units wide is hit at most 0.6 from its middle. The two draws are made
        // before the screen test, so colliders out of view still use up dice.
        const Vec3 world = b.center + Vec3(real(-0.3f, 0.3f) * b.size.x, real(-0.3f, 0.3f) * b.size.y, 0.0f);
        const Vec2 p(cam->worldToScreen(world));
        if (onScreen(p)) out.push_back(p);
    }
    return out;
}

std::vector<Vec2> Monkey::buttonPoints() {
    std::vector<Vec2> out;
    for (Button* b : engine_.findObjectsOfType<Button>()) {
        if (!b->canTakeInput()) continue;
        const Vec4 r = b->screenRect();
        // The rectangle is used as x, y, width, height. The point keeps 15% away from each side: a
        // button at x = 100 that is 200 wide is pressed between 130 and 270.
        const Vec2 p(r.x + real(0.15f, 0.85f) * r.z, r.y + real(0.15f, 0.85f) * r.w);
        if (onScreen(p)) out.push_back(p);
    }
    return out;
}

// Half the targets are toys, three in ten are other colliders and two in ten are buttons. The
// points are worked out while planning, so something that moves may be elsewhere by the time the
// finger lands.
Vec2 Monkey::targetPoint() {
    const int r = roll(0, 9);
    Vec2 p = r < 5 ? pick(draggablePoints()) : r < 8 ? pick(stationPoints()) : pick(buttonPoints());
    // A small finger misses the middle a little.
    return chance(0.5) ? near(p, 12.0f) : p;
}

// Moves along a line, a curve, a scribble or past the end and back.
void Monkey::path(Kind move, int finger, Vec2 from, Vec2 to, int moves) {
    const int shape = roll(0, 3);
    // This and the next value are drawn for every shape, although each is used by one. That keeps
    // the number of draws before the loop independent of the shape.
    const Vec2 bend = anyPoint();
    // Overshoots the goal by 10% to 50% of the way, for the shape that goes past the end and comes
    // back.
    const Vec2 past = to + (to - from) * real(0.1f, 0.5f);
    // Starts at 1 because the start point was already sent by the step before the path, and ends
    // with t = 1 on the goal, give or take the scribble's jitter. With moves = 0 nothing is queued
    // and nothing is divided by zero.
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        Vec2 p;
        switch (shape) {
            case 0: p = from + (to - from) * t; break;
            // A quadratic curve pulled towards the bend without passing through it: half way, at t
            // = 0.5, the weights of start, bend and end are 0.25, 0.5 and 0.25.
            case 1: p = (1 - t) * (1 - t) * from + 2 * (1 - t) * t * bend + t * t * to; break;
            case 2: p = from + (to - from) * t + Vec2(real(-25.0f, 25.0f), real(-25.0f, 25.0f)); break;
            // The first 70% of the moves run from the start to the overshoot point, the last 30%
            // go back: t = 0.7 is at the far point and t = 1 at the goal.
            default: p = t < 0.7f ? from + (past - from) * (t / 0.7f) : past + (to - past) * ((t - 0.7f) / 0.3f); break;
        }
        // Clamping here makes a curve that leaves the screen slide along its edge, as a finger on
        // glass would.
        push(move, finger, clampToScreen(p), pace());
    }
}

void Monkey::tap(int finger, Vec2 p) {
    push(Kind::Down, finger, p, roll(1, 6));
    if (chance(0.3)) push(Kind::Move, finger, near(p, 4.0f), 1);  // a finger never lands quite still
    push(Kind::Up, finger, p, roll(1, 8));
}

void Monkey::drag(Vec2 from, Vec2 to, int moves) {
    const int f = fingerBase();
    // In three of ten drags the finger rests for 5 to 40 frames before it moves; otherwise
    // movement starts in the next frame.
    push(Kind::Down, f, from, chance(0.3) ? roll(5, 40) : 1);
    path(Kind::Move, f, from, to, moves);
    if (chance(0.25)) push(Kind::Wait, f, to, roll(10, 90));  // holds it there a while
    push(Kind::Up, f, to, roll(1, 10));
}

void Monkey::severalFingers() {
    const int n = roll(2, 5);
    // Uses the ids from this one up to n - 1 above it. They are free, because each gesture queues
    // an end for the fingers it puts down and planning waits for an empty queue.
    const int base = fingerBase();
    std::vector<Vec2> at(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        at[static_cast<std::size_t>(i)] = chance(0.5) ? targetPoint() : anyPoint();
        push(Kind::Down, base + i, at[static_cast<std::size_t>(i)], chance(0.5) ? 0 : roll(1, 6));
    }
    const int rounds = roll(0, 40);
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < n; ++i) {
            auto& p = at[static_cast<std::size_t>(i)];
            if (chance(0.3)) continue;
            p = clampToScreen(p + Vec2(real(-30.0f, 30.0f), real(-30.0f, 30.0f)));
            push(Kind::Move, base + i, p, 0);
        }
        // The moves above take no frames, so this wait makes all fingers of a round move within
        // the same frame.
        push(Kind::Wait, 0, Vec2(0.0f), 1);
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng_);
    // The fingers leave in random order, often several in one frame, and each has a one in ten
    // chance of being cancelled. The last to leave decides lastEndCancelled_, and with it whether
    // the release checks can run.
    for (int i : order) push(chance(0.1) ? Kind::Cancel : Kind::Up, base + i, Vec2(0.0f), chance(0.4) ? 0 : roll(1, 5));
}

void Monkey::cancelled() {
    const int f = fingerBase();
    const Vec2 from = chance(0.6) ? targetPoint() : anyPoint();
    push(Kind::Down, f, from, roll(1, 5));
    path(Kind::Move, f, from, anyPoint(), roll(0, 30));
    if (chance(0.3)) {
        // The system takes the touch away while another finger is down too.
        push(Kind::Down, f + 1, anyPoint(), roll(1, 5));
        push(Kind::Cancel, f + 1, Vec2(0.0f), 0);
    }
    push(Kind::Cancel, f, Vec2(0.0f), roll(1, 20));
    if (chance(0.5)) tap(f, anyPoint());  // and the next touch ends the carry
}

void Monkey::mouseDrag() {
    const Vec2 from = chance(0.6) ? targetPoint() : anyPoint();
    const Vec2 to = anyPoint();
    // The pointer first travels to the spot, since a mouse cannot press where it has not been.
    push(Kind::MouseMove, 0, from, 1);
    push(Kind::MouseDown, 0, from, roll(1, 10));
    path(Kind::MouseMove, 0, from, to, roll(5, 80));
    // The button-up is not queued yet, so the step goes in before one of the last four moves. This
    // needs at least four steps in the queue, which the minimum of five moves guarantees. The
    // later MouseUp is still sent, as for a button released after the focus was lost.
    if (chance(0.08)) {
        // The window loses the focus mid-drag; the button is let go somewhere else.
        queue_.insert(queue_.end() - roll(1, 4), Step{Kind::FocusLost, 0, Vec2(0.0f), 0, 0, roll(0, 10)});
    }
    push(Kind::MouseUp, 0, to, roll(1, 10));
}

void Monkey::mouseClick() {
    const Vec2 p = chance(0.7) ? targetPoint() : anyPoint();
    push(Kind::MouseMove, 0, p, roll(0, 2));
    push(Kind::MouseDown, 0, p, roll(1, 6));
    push(Kind::MouseUp, 0, p, roll(1, 10));
}

// The points for all taps are chosen up front, from the scene as it is now, so later taps go on
// hitting places whose object may have gone.
void Monkey::mash() {
    const int n = roll(5, 20);
    for (int i = 0; i < n; ++i) {
        const Vec2 p = chance(0.5) ? targetPoint() : anyPoint();
        push(Kind::Down, 0, p, roll(1, 3));
        push(Kind::Up, 0, p, roll(0, 3));
    }
}

void Monkey::resize(bool midDrag) {
    auto [w, h] = kScreens[static_cast<std::size_t>(roll(0, static_cast<int>(std::size(kScreens)) - 1))];
    if (chance(0.3)) std::swap(w, h);  // turned round
    if (!midDrag) {
        queue_.push_back(Step{Kind::Resize, 0, Vec2(0.0f), w, h, roll(1, 30)});
        return;
    }
    // The tablet turns while a toy (or the hall) is being dragged.
    const std::size_t before = queue_.size();
    // Queues a whole drag first, to have something to put the resize into. Its points are chosen
    // for the old size; apply() clamps them again once the new size is in force.
    drag(chance(0.6) ? targetPoint() : anyPoint(), anyPoint(), roll(10, 60));
    // Picks a place after the finger goes down and no later than just before it lifts. A drag of
    // Down, ten moves and Up has 12 steps, so the resize lands at offset 1 to 11 from its start,
    // and 11 is directly before the Up.
    const std::size_t at = before + 1 + static_cast<std::size_t>(roll(0, static_cast<int>(queue_.size() - before) - 2));
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(at), Step{Kind::Resize, 0, Vec2(0.0f), w, h, 1});
}

void Monkey::plan() {
    // One roll of 0 to 99, so the width of each range is its share in percent: below 10 is a tap
    // anywhere, 42 to 59 is a toy being dragged (18%). Each branch queues at least one step, which
    // the main loop depends on when it takes the front of the queue.
    const int r = roll(0, 99);
    if (r < 10) tap(fingerBase(), anyPoint());
    else if (r < 24) tap(fingerBase(), targetPoint());
    else if (r < 30) {
        // A double tap: the second lands at most 8 pixels away on each axis, 1 to 6 frames after
        // the first has ended.
        const Vec2 p = chance(0.6) ? targetPoint() : anyPoint();
        const int f = fingerBase();
        tap(f, p);
        push(Kind::Wait, f, p, roll(1, 6));
        tap(f, near(p, 8.0f));
    } else if (r < 42) drag(anyPoint(), anyPoint(), roll(20, 90));  // a long swipe across the screen
    else if (r < 60) drag(pick(draggablePoints()), anyPoint(), roll(5, 80));
    else if (r < 65) drag(chance(0.7) ? pick(stationPoints()) : pick(buttonPoints()), anyPoint(), roll(3, 50));
    else if (r < 72) severalFingers();
    else if (r < 76) cancelled();
    else if (r < 81) mouseDrag();
    else if (r < 84) mouseClick();
    else if (r < 86) {
        const Vec2 p = targetPoint();
        const int f = fingerBase();
        push(Kind::Down, f, p, roll(60, 180));  // a long press
        push(Kind::Up, f, p, roll(1, 5));
    } else if (r < 90) mash();
    else if (r < 93) resize(chance(0.6));
    else if (r < 94) queue_.push_back(Step{Kind::Back, 0, Vec2(0.0f), 0, 0, roll(1, 30)});
    else push(Kind::Wait, 0, Vec2(0.0f), chance(0.7) ? roll(5, 60) : roll(60, 300));
}

// ---- doing ----------------------------------------------------------------------------------------

void Monkey::count(const Step& s) {
    // Called once for each input really sent, after it was sent, so ignored steps and waits do not
    // count towards the run's length. The scene it is booked under is the one active at that time.
    ++event_;
    gEvent = event_;
    ++report_.eventsPerScene[engine_.activeSceneIndex()];
    // FNV-1a over what was sent, so equal seeds can be shown to send equal events.
    auto mix = [this](std::uint64_t v) {
        // Feeds the value in byte by byte, lowest first, which makes the hash independent of the
        // machine's byte order.
        for (int i = 0; i < 8; ++i) {
            report_.trace ^= (v >> (8 * i)) & 0xFF;
            report_.trace *= 0x100000001b3ULL;
        }
    };
    mix(static_cast<std::uint64_t>(s.kind));
    mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(s.finger)));
    // Coordinates enter as sixteenths of a pixel, so smaller differences do not alter the trace:
    // 10.53 becomes 168. The frames between events are not part of it.
    mix(static_cast<std::uint64_t>(std::llround(s.p.x * 16.0f)));
    mix(static_cast<std::uint64_t>(std::llround(s.p.y * 16.0f)));
    // Packs both sides into one number, so swapping them changes the hash: 1200x800 gives
    // 78644000. It is 0 for steps without a size.
    mix(static_cast<std::uint64_t>(s.w * 65536 + s.h));
}

void Monkey::apply(const Step& step) {
    InputDevice& in = engine_.inputDevice();
    Step s = step;
    // Clamped again because the screen may have changed since the step was planned.
    s.p = clampToScreen(s.p);
    // Whether this id is held decides if the step makes sense: a second Down or a Move, Up or
    // Cancel without a Down is dropped. The input device therefore sees well-formed sequences even
    // after a relaunch has lifted everything.
    const bool down = fingers_.count(s.finger) != 0;
    switch (s.kind) {
        case Kind::Down:
            if (down) break;
            in.touchDown(s.finger, s.p);
            fingers_[s.finger] = s.p;
            count(s);
            break;
        case Kind::Move:
            if (!down) break;
            in.touchMove(s.finger, s.p);
            fingers_[s.finger] = s.p;
            count(s);
            break;
        case Kind::Up:
        case Kind::Cancel:
            if (!down) break;
            if (s.kind == Kind::Up) in.touchUp(s.finger);
            else in.touchCancel(s.finger);
            lastEndCancelled_ = s.kind == Kind::Cancel;
            fingers_.erase(s.finger);
            count(s);
            break;
        case Kind::MouseDown:
            if (mouseHeld_) break;
            // A finger lifted in this very frame still holds its id until the frame sees it end.
            if (in.anyFingerDown()) frames(1);
            sendMouse(SDL_MOUSEBUTTONDOWN, s.p);
            mouse_ = s.p;
            mouseHeld_ = true;
            count(s);
            break;
        case Kind::MouseMove:
            sendMouse(SDL_MOUSEMOTION, s.p);
            mouse_ = s.p;
            count(s);
            break;
        case Kind::MouseUp:
            if (!mouseHeld_) break;
            // Released where the pointer really is, which can differ from the planned point when a
            // resize has moved it.
            sendMouse(SDL_MOUSEBUTTONUP, mouse_.value_or(s.p));
            mouseHeld_ = false;
            count(s);
            break;
        case Kind::Back: {
            SDL_Event e{};
            e.type = SDL_KEYUP;
            e.key.keysym.sym = SDLK_AC_BACK;
            desktop_.handle(e, in);
            count(s);
            break;
        }
        case Kind::FocusLost: {
            // Another window takes the focus: the mouse's finger is lifted, the button stays down.
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            desktop_.handle(e, in);
            count(s);
            break;
        }
        case Kind::Resize: {
            engine_.screen() = ScreenSize{s.w, s.h};
            desktop_.setWindowSize(s.w, s.h, s.w, s.h);
            count(s);
            // Fingers that stay down are somewhere on the turned glass, never beyond it.
            for (auto& [id, p] : fingers_) {
                // Each correction is sent and counted as a move of its own, so one resize can
                // raise event_ by several. The position is updated in place, so the next planned
                // move starts from what the device was told.
                const Vec2 q = clampToScreen(p);
                if (q != p) {
                    p = q;
                    in.touchMove(id, q);
                    count(Step{Kind::Move, id, q, 0, 0, 0});
                }
            }
            if (mouse_ && clampToScreen(*mouse_) != *mouse_) {
                mouse_ = clampToScreen(*mouse_);
                sendMouse(SDL_MOUSEMOTION, *mouse_);
                count(Step{Kind::MouseMove, 0, *mouse_, 0, 0, 0});
            }
            break;
        }
        case Kind::Wait: break;
    }
    frames(s.frames);
}

// The pointer in window coordinates (origin top-left), as SDL reports it.
void Monkey::sendMouse(Uint32 type, Vec2 p) {
    // SDL measures y from the top, so it is turned over: on a screen 800 high, p.y = 200 becomes y
    // = 600.
    const int x = static_cast<int>(std::lround(p.x));
    const int y = static_cast<int>(std::lround(screen().y - p.y));
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        // Motion events carry the button state, so mouseHeld_ must already be right when a move is
        // sent. Press and release events do not read it.
        e.motion.state = mouseHeld_ ? SDL_BUTTON_LMASK : 0;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    desktop_.handle(e, engine_.inputDevice());
}

void Monkey::frames(int n) {
    // stop_ is tested before each frame, so a fault in one frame keeps the next from running.
    for (int i = 0; i < n && !stop_; ++i) {
        host_.step(kFrame);
        desktop_.frameDone();
        ++frame_;
        checkFrame();
        // Comes last, after the frame was checked, because it may replace the whole scene. Callers
        // must not keep node pointers across a call of frames().
        relaunchIfQuit();
    }
}

// The checker's own lifting of every finger; not counted as the monkey's events.
void Monkey::liftAll() {
    // Leaves no finger, button or planned step behind. The queue has to go as well, or the rest of
    // a half-played gesture would be applied to fingers that are already up.
    InputDevice& in = engine_.inputDevice();
    for (auto& [id, p] : fingers_) in.touchUp(id);
    fingers_.clear();
    if (mouseHeld_) {
        mouseHeld_ = false;
        sendMouse(SDL_MOUSEBUTTONUP, mouse_.value_or(Vec2(0.0f)));
    }
    queue_.clear();
}

bool Monkey::openScene(int buildIndex) {
    std::string why;
    if (host_.loadScene(buildIndex, why)) return true;
    fault("scene-load", why);
    // Set here directly because fault() does not stop the run for a known fault, and without a
    // scene there is nothing to go on with.
    stop_ = true;
    return false;
}

// A child pressed quit; the game is started again on the scene of this stay.
void Monkey::relaunchIfQuit() {
    // A host without a platform cannot report a quit, so nothing happens then. The frame below is
    // stepped on the host itself, because frames() would lead back into this method.
    if (!host_.platform || !host_.platform->quitRequested) return;
    // Cleared first; otherwise the next frame would see the same request and start the game again.
    host_.platform->quitRequested = false;
    ++relaunches_;
    liftAll();
    host_.step(kFrame);  // the lifted fingers end before the scene goes
    // Prefers the scene of the current visit, then the first configured one, and without a list
    // restarts whatever scene is open. A negative index means there is none to load.
    const int scene = visitScene_ >= 0 ? visitScene_ : (config_.scenes.empty() ? engine_.activeSceneIndex() : config_.scenes[0]);
    if (scene >= 0) openScene(scene);
}

void Monkey::checkpoint() {
    // Recorded before the waiting, which sends no counted events, so run() can tell that this
    // event count has had its checkpoint.
    lastCheckpoint_ = event_;
    liftAll();
    // The waits count from the latest scene start: a loading screen may open the next scene in
    // the middle of one, and that scene's own opening moves (the character bar closing) need their time.
    auto settle = [this](int n) {
        // If the scene changed during the wait, the whole wait is repeated: when a loading screen
        // opens the next scene at frame 40 of 60, another full 60 frames follow. The limit of
        // eight keeps scenes that go on changing from holding the run up for ever.
        for (int tries = 0; tries < 8 && !stop_; ++tries) {
            const int scene = engine_.activeSceneIndex();
            frames(n);
            if (engine_.activeSceneIndex() == scene) return;
        }
    };
    // One second before the release checks and two more before the settled ones, so toys have
    // three seconds in all to fall and come to rest. Fault messages name the first second, so the
    // two must be changed together.
    settle(60);
    if (stop_) return;
    checkReleased();
    settle(120);
    if (stop_) return;
    checkSettled();
}

// ---- checks ---------------------------------------------------------------------------------------

void Monkey::fault(const std::string& check, const std::string& detail) {
    const int scene = engine_.activeSceneIndex();
    // One entry per check and scene: a repeat raises the count, while event and detail stay those
    // of the first time, which is the point to replay. Repeats print nothing and return before the
    // stop decision.
    for (auto& f : report_.faults)
        if (f.check == check && f.scene == scene) {
            ++f.count;
            return;
        }
    Fault f{check, detail, event_, scene, false, 1};
    const KnownFault* known = nullptr;
    for (const auto& k : knownFaults())
        if (check == k.check && (k.scene < 0 || k.scene == scene)) known = &k;
    f.known = known != nullptr;
    err_ << "monkey: " << (f.known ? "known fault" : "FAIL") << " seed " << config_.seed << " event " << event_
         << " scene " << scene << " (" << engine_.activeSceneName() << "): " << check << ": " << detail;
    if (known) err_ << " [known: " << known->why << "]";
    err_ << "\n";
    report_.faults.push_back(f);
    // A known fault lets the run go on, so that others can be found behind it; strict mode treats
    // it like the rest.
    if (!f.known || config_.strict) stop_ = true;
}

std::vector<Node*> Monkey::allNodes() const {
    std::vector<Node*> out;
    for (Node* r : engine_.roots()) r->walk([&](Node* n) { out.push_back(n); }, true);
    return out;
}

// Every frame: nothing in the scene may hold a position, angle or size that is not a number.
void Monkey::checkFrame() {
    for (Node* r : engine_.roots()) {
        // The walk cannot be broken off from inside, so the flag makes it pass over the remaining
        // nodes of this root. One broken parent would otherwise bring up a fault for each node
        // after it.
        bool bad = false;
        r->walk(
            [&](Node* n) {
                if (bad) return;
                if (!finite(n->localPosition()) || !finite(n->localRotation()) || !finite(n->localScale())) {
                    bad = true;
                    fault("transform-finite", n->path() + " has local position " + vec(n->localPosition()) +
                                                  ", scale " + vec(n->localScale()));
                }
            },
            true);
        if (bad) return;
    }
}

// One second after the last finger lifted: nothing carried, no lock left behind.
void Monkey::checkReleased() {
    // The touch state is still legitimately occupied after a cancel, so judging it here would give
    // false faults. The skipped checks are counted and named in the summary.
    if (lastEndCancelled_) {
        ++releaseChecksSkipped_;
        return;
    }
    if (CameraController::stop)
        fault("pan-lock", "CameraController::stop is still set 1 s after all fingers are up: the next swipe cannot pan");
    if (ItemMover::selectedItem)
        fault("still-carried", ItemMover::selectedItem->path() + " is still ItemMover::selectedItem 1 s after all fingers are up");
    if (ItemMover::instance && ItemMover::instance->stop)
        fault("pick-lock", "ItemMover::stop is still set 1 s after all fingers are up: nothing can be picked");
    // The pictures the item mover lifts onto "Drag_Layer": the sprites and skinned meshes of
    // interactable objects. (Effects authored on that layer, such as sparkles, belong there.)
    std::string onDrag;
    int n = 0;
    // One interactable can sit below another, and then both list the same renderer; the set keeps
    // it from being counted twice.
    std::set<const Renderer*> seen;
    for (Interactable* it : engine_.findObjectsOfType<Interactable>()) {
        if (!it->node()->activeInHierarchy()) continue;
        std::vector<Renderer*> pictures;
        for (auto* r : it->node()->getComponentsInChildren<SpriteRenderer>()) pictures.push_back(r);
        for (auto* r : it->node()->getComponentsInChildren<SkinnedSpriteMesh>()) pictures.push_back(r);
        for (Renderer* r : pictures)
            if (r->isActiveAndEnabled() && r->sortingLayerName == "Drag_Layer" && seen.insert(r).second)
                if (n++ < 4) onDrag += (onDrag.empty() ? "" : ", ") + r->node()->path();
    }
    if (n) fault("drag-layer", std::to_string(n) + " renderer(s) still on \"Drag_Layer\" 1 s after all fingers are up: " + onDrag);
}

void Monkey::checkSettled() {
    // checkFrame() looks at local values, this at the resulting world values: finite scales along
    // a chain of parents can still multiply to infinity. One fault is enough, as the children of
    // such a node are broken too.
    for (Node* n : allNodes()) {
        if (!n->activeInHierarchy()) continue;
        if (!finite(n->position()) || !finite(n->rotation()) || !finite(n->lossyScale())) {
            fault("transform-finite", n->path() + " has world position " + vec(n->position()) + ", scale " + vec(n->lossyScale()));
            break;
        }
    }

    Camera* cam = engine_.mainCamera();
    MainScript* dispatcher = MainScript::instance.get();
    // The background is reached through MainScript, step by step with null checks. In a scene that
    // lacks it, or has no camera, the view and position checks are left out.
    SpriteRenderer* bg = dispatcher && dispatcher->bgTransform ? dispatcher->bgTransform->getComponent<SpriteRenderer>() : nullptr;
    if (cam && bg) {
        const Bounds b = bg->bounds();
        // World units of slack, so rounding in the camera limits or bounds is not reported.
        const float eps = 0.02f;
        // Half the width of the view: a size of 5 with an aspect of 1.5 gives 7.5. It depends on
        // the current screen, so a resize changes what the following checks expect.
        const float half = cam->orthographicSize * cam->effectiveAspect();
        const Vec3 c = cam->node()->position();
        const std::string at = " at " + std::to_string(engine_.screen().width) + "x" + std::to_string(engine_.screen().height);
        const std::string view = "the view spans x " + num(c.x - half) + " .. " + num(c.x + half) +
                                 ", the background " + num(b.min().x) + " .. " + num(b.max().x) + at;
        // Must come before the comparisons, because each comparison with NaN is false and a lost
        // camera would pass as correct. The last branch handles a narrow background: from -6 to 6
        // in a view 15 wide, a camera at x = 2 shows from -5.5 on and cuts off the left end.
        if (!finite(c)) {
            fault("camera-finite", "the camera is at " + vec(c));
        } else if (b.size.x >= 2.0f * half - eps) {
            // With a background from -10 to 10 and half = 7.5, the camera may stand between -2.5
            // and 2.5; at x = 3 the view ends at 10.5 and shows blank space.
            if (c.x - half < b.min().x - eps || c.x + half > b.max().x + eps)
                fault("camera-outside-background", "blank beyond the background: " + view);
        } else if (c.x - half > b.min().x + eps || c.x + half < b.max().x - eps) {
            // A background narrower than the view must be seen whole.
            fault("camera-outside-background", "part of a narrow background is off the screen: " + view);
        }

        // What the camera can be panned to show: its limits, widened by half the view.
        float lo = c.x - half, hi = c.x + half;
        // Taking the smaller and the larger of the two limits makes their order irrelevant. Limits
        // of -2.5 and 2.5 with half = 7.5 give a reachable range of -10 to 10; without a
        // controller only the present view counts. Vertically the current view is used in both
        // cases.
        if (auto* pan = CameraController::instance.get()) {
            lo = std::min(pan->minimum_CameraX, pan->maximum_CameraX) - half;
            hi = std::max(pan->minimum_CameraX, pan->maximum_CameraX) + half;
        }
        const float top = c.y + cam->orthographicSize, bottom = c.y - cam->orthographicSize;
        std::string off, away;
        int offCount = 0, awayCount = 0;
        for (Interactable* it : engine_.findObjectsOfType<Interactable>()) {
            if (!it->isActiveAndEnabled() || !it->isAllowToDrag) continue;
            // A character resting in the character bar waits below the screen by design: opening the bar brings it up.
            if (it->node()->getComponentInParent<CharacterBarController>()) continue;
            Vec3 p = it->node()->position();
            if (auto* col = it->node()->getComponent<Collider2D>(); col && col->isActiveAndEnabled()) p = col->bounds().center;
            const std::string where = it->node()->path() + " at " + vec(p);
            // Tests the middle of the object, so one that overhangs the edge by less than half is
            // accepted. The two tests are independent and an object can fail both: this one asks
            // whether it left the picture, the next whether the player can bring it into view.
            if (p.x < b.min().x - eps || p.x > b.max().x + eps || p.y < b.min().y - eps || p.y > b.max().y + eps) {
                if (offCount++ < 3) off += (off.empty() ? "" : "; ") + where;
            }
            if (p.x < lo - eps || p.x > hi + eps || p.y < bottom - eps || p.y > top + eps) {
                if (awayCount++ < 3) away += (away.empty() ? "" : "; ") + where;
            }
        }
        if (offCount)
            fault("object-off-background", std::to_string(offCount) + " draggable object(s) outside the background (x " +
                                               num(b.min().x) + " .. " + num(b.max().x) + ", y " + num(b.min().y) +
                                               " .. " + num(b.max().y) + "): " + off);
        if (awayCount)
            fault("object-out-of-reach", std::to_string(awayCount) + " draggable object(s) the camera cannot show (x " +
                                             num(lo) + " .. " + num(hi) + ", y " + num(bottom) + " .. " + num(top) +
                                             at + "): " + away);
    }

    const Log& log = engine_.log();
    const auto& lines = log.lines();
    // Reads each line once over the run. The log keeps just the later lines, so a position is
    // turned into an index by subtracting the dropped ones: with 200 dropped and 950 seen, reading
    // starts at lines[750]. Lines dropped before this point are skipped by the max. The first
    // error is reported and the rest are passed over.
    for (std::size_t i = std::max(logSeen_, log.dropped()); i < log.total(); ++i)
        if (lines[i - log.dropped()].rfind("error: ", 0) == 0) {
            fault("log-error", lines[i - log.dropped()]);
            break;
        }
    logSeen_ = log.total();

    // Taken after both waits with no finger down, so samples are comparable: nothing is being
    // carried and short effects have had time to end.
    Sample s{event_, engine_.activeSceneIndex(), allNodes().size(), heapInUse(), residentBytes(), log.total()};
    report_.samples.push_back(s);
    checkGrowth(s);
    if (!config_.quiet && (event_ % 10000 == 0 || event_ >= config_.events))
        out_ << "monkey: event " << event_ << " scene " << s.scene << ": " << s.nodes << " nodes, heap " << mib(s.heapBytes)
             << ", rss " << mib(s.rssBytes) << ", " << s.logLines << " log lines\n";
}

// Nodes and memory may grow while the scene's own behaviours fill it (a dispenser hands out
// its stock, a machine makes its products) but must level off: the latest checkpoint of a stay
// in a scene may not exceed the most seen in the first half of the stay by more than a margin.
// Coming back to a scene must not cost more than the first time either.
void Monkey::checkGrowth(const Sample& s) {
    // A stay ends when the scene index differs at a checkpoint. Reloading the same scene, as a run
    // with a single scene does after each visit, continues the stay, so what a reload leaves
    // behind is measured as growth within it.
    if (s.scene != stayScene_) {
        stay_.clear();
        stayScene_ = s.scene;
    }
    stay_.push_back(s);
    if (stay_.size() == 1) {
        // emplace() keeps an existing entry and returns it, so isNew tells a first visit from a
        // return.
        auto [first, isNew] = firstOfScene_.emplace(s.scene, s);
        if (!isNew) {
            const Sample& f = first->second;
            // The margin is a tenth but at least 16 nodes: 100 nodes may become 116, 300 may
            // become 330. The heap gets a quarter but at least 8 MiB, more than within a stay,
            // since other scenes were open in between.
            if (s.nodes > f.nodes + std::max<std::size_t>(16, f.nodes / 10))
                fault("reload-growth", "back in the scene it holds " + std::to_string(s.nodes) + " nodes, " +
                                           std::to_string(f.nodes) + " the first time (event " + std::to_string(f.event) + ")");
            if (s.heapBytes > f.heapBytes + std::max<std::size_t>(8 * kMiB, f.heapBytes / 4))
                fault("reload-growth", "back in the scene the heap holds " + mib(s.heapBytes) + ", " + mib(f.heapBytes) +
                                           " the first time (event " + std::to_string(f.event) + ")");
        }
        return;
    }
    // With four samples the first half holds two; fewer would make a single early sample the
    // measure, taken before the scene had filled.
    if (stay_.size() < 4) return;
    std::size_t nodes = 0, heap = 0;
    long long nodesAt = 0, heapAt = 0;
    // The highest values of the older half are the limit, so a brief peak early on is allowed for.
    // The half grows with the stay: growth that levels off soon falls inside it, while steady
    // growth stays ahead. >= keeps the latest event that reached the peak.
    for (std::size_t i = 0; i < stay_.size() / 2; ++i) {
        if (stay_[i].nodes >= nodes) nodes = stay_[i].nodes, nodesAt = stay_[i].event;
        if (stay_[i].heapBytes >= heap) heap = stay_[i].heapBytes, heapAt = stay_[i].event;
    }
    if (s.nodes > nodes + std::max<std::size_t>(16, nodes / 10)) {
        // The name most nodes share is usually what piles up.
        std::map<std::string, int> names;
        for (Node* n : allNodes()) ++names[n->name];
        // The map cannot be empty here: the sample has more than 16 nodes and no frame has passed
        // since it was taken.
        auto most = std::max_element(names.begin(), names.end(), [](auto& a, auto& b) { return a.second < b.second; });
        fault("node-growth", std::to_string(s.nodes) + " nodes, " + std::to_string(s.nodes - nodes) + " more than the " +
                                 std::to_string(nodes) + " at event " + std::to_string(nodesAt) +
                                 " of this stay in the scene; " + std::to_string(most->second) + " are named \"" +
                                 most->first + "\"");
    }
    // The margin is a fifth but at least 4 MiB: a peak of 50 MiB allows 60, one of 10 MiB allows
    // 14. The number of log lines is given because kept lines take heap as well.
    if (s.heapBytes > heap + std::max<std::size_t>(4 * kMiB, heap / 5))
        fault("memory-growth", "the heap holds " + mib(s.heapBytes) + ", " + mib(s.heapBytes - heap) + " more than at event " +
                                   std::to_string(heapAt) + " of this stay in the scene (" + std::to_string(s.logLines) +
                                   " log lines kept)");
}

Report Monkey::run() {
    gSeed = config_.seed;
    armCrashNote();
    // The size is set before a scene is opened, so the scene starts with the layout it will be
    // played in, and the SDL translation must be told the same size.
    engine_.screen() = ScreenSize{config_.width, config_.height};
    desktop_.setWindowSize(config_.width, config_.height, config_.width, config_.height);
    long long nextCheck = config_.checkEvery;
    long long visitEnd = config_.visitEvents;
    std::size_t visit = 0;
    if (!config_.scenes.empty()) {
        visitScene_ = config_.scenes[0];
        // Loads nothing when the wanted scene is already open, so its opening is not played twice.
        if (engine_.activeSceneIndex() != visitScene_) openScene(visitScene_);
    }
    gScene = engine_.activeSceneIndex();
    while (event_ < config_.events && !stop_) {
        // Without a list of scenes there are no visits: the monkey stays in whatever scene the
        // game itself moves to.
        if (!config_.scenes.empty() && event_ >= visitEnd) {
            // Half the stays end with a checkpoint and the next scene opens with every finger up;
            // the others end as a scene button does it, in the middle of whatever the fingers do
            // (a toy carried, a release under way): nothing of the old scene may hold on.
            if (chance(0.5) && lastCheckpoint_ != event_) checkpoint();
            if (stop_) break;
            // The index is raised first and wraps round: scenes 2, 5 and 7 are played as 2, 5, 7,
            // 2 and so on.
            visitScene_ = config_.scenes[++visit % config_.scenes.size()];
            openScene(visitScene_);
            // Counted from the planned end, not from event_, so a step that overshoots does not
            // push the later visits back.
            visitEnd += config_.visitEvents;
        }
        if (queue_.empty()) plan();
        // Copied and removed before it is applied, because a relaunch inside apply() clears the
        // queue.
        const Step s = queue_.front();
        queue_.pop_front();
        apply(s);
        gScene = engine_.activeSceneIndex();
        // A resize can add several events at once and jump over the exact mark, hence >= here and
        // the loop below, which moves the mark beyond event_ without repeating missed checkpoints.
        if (event_ >= nextCheck) {
            checkpoint();
            while (nextCheck <= event_) nextCheck += config_.checkEvery;
        }
    }
    // Lets a run shorter than the checkpoint interval be checked as well, and avoids a second look
    // when the loop has just ended with one.
    if (!stop_ && lastCheckpoint_ != event_) checkpoint();
    report_.events = event_;
    report_.stoppedEarly = stop_;
    gArmed = 0;
    report_.state = 0xcbf29ce484222325ULL;
    // Where the save files live is not part of the game's state (the log names the save path).
    std::string text = dumpText(dumpScene(engine_));
    const std::string dataDir = engine_.dataDirectory().string();
    // An empty directory name has to be excluded, since find() matches an empty string at once and
    // the loop would not end.
    for (std::size_t at; !dataDir.empty() && (at = text.find(dataDir)) != std::string::npos;)
        text.replace(at, dataDir.size(), "<data-dir>");
    // Read as unsigned char so that bytes of 128 and above are not sign-extended before they enter
    // the hash.
    for (unsigned char ch : text) {
        report_.state ^= ch;
        report_.state *= 0x100000001b3ULL;
    }

    // The summary.
    out_ << "monkey: seed " << config_.seed << ": " << event_ << " events in " << frame_ << " frames";
    for (auto& [scene, n] : report_.eventsPerScene) out_ << ", scene " << scene << ": " << n;
    if (releaseChecksSkipped_) out_ << ", " << releaseChecksSkipped_ << " release check(s) skipped after a cancelled touch";
    if (relaunches_) out_ << ", " << relaunches_ << " relaunch(es) after the game quit";
    out_ << "\n";
    if (!report_.samples.empty()) {
        // The first sample from event 10000 on serves as the starting figure, when caches and
        // pools have mostly filled; shorter runs print just the last sample.
        const Sample* at10k = nullptr;
        for (const auto& s : report_.samples)
            if (s.event >= 10000) {
                at10k = &s;
                break;
            }
        const Sample& last = report_.samples.back();
        out_ << "monkey: memory";
        if (at10k) out_ << ": heap " << mib(at10k->heapBytes) << ", rss " << mib(at10k->rssBytes) << " at event " << at10k->event << ";";
        out_ << " heap " << mib(last.heapBytes) << ", rss " << mib(last.rssBytes) << " at event " << last.event << "\n";
    }
    if (report_.faults.empty()) out_ << "monkey: no faults\n";
    for (const auto& f : report_.faults)
        out_ << "monkey: " << (f.known ? "known fault " : "fault ") << f.check << " in scene " << f.scene << ", first at event "
             << f.event << ", seen " << f.count << " time(s): " << f.detail << "\n";
    if (const Fault* f = report_.firstFailure())
        out_ << "monkey: FAILED: first failure " << f->check << " at seed " << config_.seed << " event " << f->event << " scene "
             << f->scene << "\n";
    // Done after the printing, so the summary still says which faults are known while exitCode()
    // of the returned report counts them as failures.
    if (config_.strict)
        for (auto& f : report_.faults) f.known = false;
    return report_;
}

}  // namespace

int Report::exitCode() const { return firstFailure() ? 3 : 0; }

// Returns the earliest, as faults are added in the order they occur. The pointer leads into this
// report's vector and is valid only as long as that is neither changed nor destroyed.
const Fault* Report::firstFailure() const {
    for (const auto& f : faults)
        if (!f.known) return &f;
    return nullptr;
}

Report play(Host& host, const Config& config, std::ostream& out, std::ostream& err) {
    return Monkey(host, config, out, err).run();
}

// ---- the command line -----------------------------------------------------------------------------

namespace {

// Removes the directory when it goes out of scope, on early returns too. An empty path means there
// is nothing of its own to delete; the error code keeps a failed removal from throwing out of the
// destructor.
struct TempDir {
    std::filesystem::path path;
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Plays nothing and keeps nothing: the headless recorder keeps every sound it was asked for,
// which over a million events would be most of what the heap measure sees grow.
class SilentAudio : public AudioDevice {
public:
    // Hands out a new number for each sound, starting at 1, so callers can tell voices apart as
    // with a real device.
    Voice play(const AudioClip&, float, bool) override { return ++last_; }
    void stop(Voice) override {}
    void setVolume(Voice, float) override {}

private:
    Voice last_ = 0;
};

class NullBuffer : public std::streambuf {
protected:
    // With no buffer set up, each character arrives here; returning it reports success, so the
    // stream does not enter a failed state.
    int overflow(int c) override { return c; }
};

}  // namespace

int runMonkey(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{"Plays the game like a child, as fast as it can, and checks what a child would notice.\n"
                 "  playset monkey --seed N --events K [--scene N | --all-scenes]",
                 "playset monkey"};
    // Options are written straight into this object, so a flag that is not given leaves the value
    // it starts with.
    Config c;
    int scene = -1;
    bool allScenes = false;
    std::string size, contentDir, dataDir, record, logFile;
    app.add_option("--seed", c.seed, "Seed of the monkey and of the game's random generator (default 1)");
    app.add_option("--events", c.events, "Input events to send (default 10000)")->check(CLI::Range(0LL, 1000000000000LL));
    auto* sceneOpt = app.add_option("--scene", scene, "Play this build index (default: the scene the game opens on)")
                         ->check(CLI::NonNegativeNumber);
    auto* allOpt = app.add_flag("--all-scenes", allScenes, "Play every scene of the build list in turn");
    sceneOpt->excludes(allOpt);
    app.add_option("--visit", c.visitEvents, "Events in a scene before the next one opens (default 25000)")
        ->check(CLI::Range(1LL, 1000000000000LL));
    app.add_option("--check-every", c.checkEvery, "Events between checkpoints (default 2000)")->check(CLI::Range(1LL, 1000000000000LL));
    app.add_option("--size", size, "Screen size WxH to start with (default 1200x800)");
    app.add_option("--content", contentDir, "Content directory (default: the built-in one)");
    app.add_option("--data-dir", dataDir, "Directory for save files (default: a fresh one, removed afterwards)");
    app.add_option("--record", record, "Record the run as a replayable script");
    app.add_option("--log", logFile, "Write the engine log to this file");
    app.add_flag("--strict", c.strict, "Known faults fail the run too");
    app.add_flag("--quiet", c.quiet, "Only faults and the summary");
    // CLI11 expects the program name first. The pointers lead into args, which outlives the parse.
    std::vector<const char*> argv{"playset monkey"};
    for (const auto& a : args) argv.push_back(a.c_str());
    // CallForHelp derives from ParseError, so it has to be caught first; otherwise --help would be
    // reported as a usage error with code 2.
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "playset monkey: " << e.what() << "\nRun 'playset monkey --help' for the flags.\n";
        return 2;
    }
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // Exactly three conversions are wanted: "1200x800" gives 3, "1200" gives 1, and
        // "1200x800px" gives 4 because the last %c catches trailing text.
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
            w > 16384 || h > 16384) {
            err << "playset monkey: --size: expected WxH such as 1200x800, got '" << size << "'\n";
            return 2;
        }
        c.width = w;
        c.height = h;
    }

    const std::filesystem::path content = contentDir.empty() ? std::filesystem::path(PLAYSET_CONTENT_DIR) : std::filesystem::path(contentDir);
    Project project;
    try {
        project = Project::load(content / "project.json");
    } catch (const std::exception& e) {
        err << "playset monkey: " << e.what() << "\n";
        return 1;
    }
    // A scene's build index is its position in the project's list, so empty entries are left out
    // without renumbering the others: a list of "a", "", "b" gives 0 and 2.
    std::vector<int> built;
    for (std::size_t i = 0; i < project.scenes.size(); ++i)
        if (!project.scenes[i].empty()) built.push_back(static_cast<int>(i));
    std::string list;
    for (int i : built) list += (list.empty() ? "" : ", ") + std::to_string(i);
    if (built.empty()) {
        err << "playset monkey: the build list of " << (content / "project.json").string() << " has no scenes\n";
        return 1;
    }
    // Asks whether the option was given, not for its value, since 0 is a valid build index. With
    // neither option c.scenes stays empty and the game chooses its opening scene.
    if (*sceneOpt) {
        if (std::find(built.begin(), built.end(), scene) == built.end()) {
            err << "playset monkey: --scene " << scene << ": no such scene in the build list (it has " << list << ")\n";
            return 2;
        }
        c.scenes = {scene};
    } else if (allScenes) {
        c.scenes = built;
    }

    Options o;
    o.contentDir = contentDir;
    o.dataDir = dataDir;
    o.recordFile = record;
    o.logFile = logFile;
    const auto report = playHeadless(c, o, out, err);
    // No report means that the session could not be set up, which gives 1. That keeps it apart
    // from 2 for a wrong command line and 3 for faults found while playing.
    return report ? report->exitCode() : 1;
}

std::optional<Report> playHeadless(const Config& config, Options o, std::ostream& out, std::ostream& err) {
    // Declared before the session and so destroyed after it: the directory is still there while
    // the session shuts down.
    TempDir temp;
    if (o.dataDir.empty()) {
        std::string base = (std::filesystem::temp_directory_path() / "playset-monkey-XXXXXX").string();
        // mkdtemp() replaces the X characters inside the string itself, so base holds the real
        // name afterwards.
        if (!::mkdtemp(base.data())) {
            err << "playset monkey: cannot make a data directory in " << std::filesystem::temp_directory_path().string() << "\n";
            return std::nullopt;
        }
        // Set only for a directory made here, so one named by the caller is never deleted.
        temp.path = base;
        o.dataDir = base;
    }
    o.headless = true;
    // An empty option leaves the choice of the first scene to the session.
    o.scene = config.scenes.empty() ? std::nullopt : std::optional<int>(config.scenes[0]);
    o.seed = config.seed;
    // Keeps settings beside the saves, so with a fresh directory a run does not depend on settings
    // left by an earlier one. A file the caller named is kept.
    if (o.settingsFile.empty()) o.settingsFile = (std::filesystem::path(o.dataDir) / "settings.json").string();
    o.width = config.width;
    o.height = config.height;
    NullBuffer nullBuffer;
    std::ostream quiet(&nullBuffer);
    // Kept in a local variable as well, because the host gets a plain pointer to it for noticing
    // quit requests.
    auto platform = std::make_shared<RecordingPlatform>();
    // The log goes to --log only: a million events say too much for the terminal.
    Session session(o, quiet, err, platform, std::make_shared<SilentAudio>());
    if (!session.ok()) return std::nullopt;

    // Both functions refer to the local session, which is why play() must finish before this
    // function returns.
    Host host{session.engine(), [&](float d) { session.step(d); },
              [&](int index, std::string& why) { return session.loadScene(index, why); }, platform.get()};
    return play(host, config, out, err);
}

}  // namespace playset::monkey
