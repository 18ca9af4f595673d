// vorlane-play in a real terminal: tmux runs a shell, the shell runs the player on the headless
// device, and the test reads the screen as tmux has it. Every wait polls the screen until what it
// waits for shows, with a generous limit, so a busy machine only makes the test slower. Without tmux
// the test is skipped.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/play/play_fixture.h"

namespace vorlane {
namespace {

constexpr auto patience = std::chrono::seconds(60);

// text as one word of a POSIX shell's command line.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The output of a shell command, with its exit status.
struct Output {
    int status = -1;
    std::string text;
};

Output Shell(const std::string& command) {
    Output output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.text.append(buffer, n);
    }
    output.status = pclose(pipe);
    return output;
}

// The number in "label N/" on screen (the status area's "row 12/64" gives 12 for "row").
std::optional<int> NumberAfter(const std::string& screen, const std::string& label) {
    for (std::size_t at = screen.find(label + " "); at != std::string::npos; at = screen.find(label + " ", at + 1)) {
        std::size_t end = at + label.size() + 1;
        int number = 0;
        bool digits = false;
        for (; end < screen.size() && screen[end] >= '0' && screen[end] <= '9'; ++end) {
            number = number * 10 + (screen[end] - '0');
            digits = true;
        }
        if (digits && end < screen.size() && screen[end] == '/') {
            return number;
        }
    }
    return std::nullopt;
}

// A tmux server of its own (named after the process and numbered, so that a server still ending
// is never the next one) with one window running a plain shell.
class Tmux {
public:
    Tmux() : server("vorlane-play-test-" + std::to_string(getpid()) + "-" + std::to_string(++serversMade)) {
        Run("-f /dev/null new-session -d -x 120 -y 30 \"env -i PATH=/usr/bin:/bin TERM=xterm HOME=/tmp "
            "PS1='ready> ' bash --norc --noprofile\"");
    }
    ~Tmux() { Run("kill-server"); }

    Output Run(const std::string& arguments) const { return Shell("tmux -L " + server + " " + arguments); }
    std::string Screen() const { return Run("capture-pane -p").text; }
    void Keys(const std::string& keys) const { Run("send-keys " + keys); }
    void Type(const std::string& line) const { Run("send-keys -l " + Quoted(line) + " \\; send-keys Enter"); }

    // Polls the screen until found gives a value for it.
    template <typename Value>
    std::optional<Value> WaitFor(const std::function<std::optional<Value>(const std::string&)>& found) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (std::optional<Value> value = found(Screen())) {
                return value;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

    bool WaitForText(const std::string& text) const {
        return WaitFor<bool>([&](const std::string& screen) {
                   return screen.find(text) != std::string::npos ? std::optional<bool>(true) : std::nullopt;
               }).has_value();
    }

    // The number after label in the status area, once it shows.
    std::optional<int> Number(const std::string& label) const {
        return WaitFor<int>([&](const std::string& screen) { return NumberAfter(screen, label); });
    }

    // The process the shell runs in the foreground, once there is one.
    std::optional<int> ForegroundChild() const {
        const std::string shell = Run("list-panes -F '#{pane_pid}'").text;
        return WaitFor<int>([&](const std::string&) -> std::optional<int> {
            const std::string pid = std::to_string(std::stoi(shell));
            std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
            int child = 0;
            if (children >> child) {
                return child;
            }
            return std::nullopt;
        });
    }

private:
    static inline int serversMade = 0;
    std::string server;
};

class TerminalPlay : public testing::Test {
protected:
    void SetUp() override {
        if (Shell("tmux -V").status != 0) {
            GTEST_SKIP() << "tmux is not installed: the player's terminal test needs it (scripts/install-deps.sh)";
        }
    }

    // Starts the player in the shell on the fixture, with options, and waits for its status area.
    // The shell's prompt comes first: a shell that is still starting may drop what is typed.
    static void StartPlayer(const Tmux& tmux, const test::FixtureFile& file, const std::string& options) {
        ASSERT_TRUE(tmux.WaitForText("ready>")) << tmux.Screen();
        tmux.Type(Quoted(VORLANE_PLAY) + " --headless " + options + " " + Quoted(file.path));
        ASSERT_TRUE(tmux.WaitForText("title: Terminal Fixture")) << tmux.Screen();
    }

    // Waits for the shell's prompt below the status area, then asks the shell how the player ended.
    // (A separate command: after an interrupt the shell drops the rest of the line it was running.)
    static void ExpectExitStatus(const Tmux& tmux, const std::string& status) {
        const bool prompt = tmux.WaitFor<bool>([](const std::string& screen) -> std::optional<bool> {
                                const std::size_t keys = screen.rfind("q quit");
                                const std::size_t ready = screen.rfind("ready>");
                                if (keys != std::string::npos && ready != std::string::npos && ready > keys) {
                                    return true;
                                }
                                return std::nullopt;
                            }).has_value();
        ASSERT_TRUE(prompt) << tmux.Screen();
        tmux.Type("echo \"exit=$?\"");
        EXPECT_TRUE(tmux.WaitForText("exit=" + status + "\n")) << tmux.Screen();
    }

    // The shell is usable again: its prompt answers a command, and the terminal is back in its line
    // mode with echo and a visible cursor.
    static void ExpectTerminalRestored(const Tmux& tmux) {
        tmux.Type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo stty-done");
        EXPECT_TRUE(tmux.WaitForText("icanon echo stty-done")) << tmux.Screen();
        EXPECT_EQ(tmux.Run("display -p '#{cursor_flag}'").text, "1\n");
    }

    // 4 orders of 64 rows of 0.12 s: about half a minute a pass.
    test::FixtureFile longSong{"terminal-long.xm", test::FixtureModule({.title = "Terminal Fixture", .orders = 4, .rows = 64})};
    // 1 order of 8 rows: under a second.
    test::FixtureFile shortSong{"terminal-short.xm", test::FixtureModule({.title = "Terminal Fixture", .orders = 1, .rows = 8})};
};

TEST_F(TerminalPlay, ShowsTheTitleAndAnAdvancingRowSeeksOnRightAndQuitsOnQ) {
    const Tmux tmux;
    ASSERT_NO_FATAL_FAILURE(StartPlayer(tmux, longSong, "--loop 0"));

    const std::optional<int> firstRow = tmux.Number("row");
    ASSERT_TRUE(firstRow.has_value()) << tmux.Screen();
    const auto laterRow = tmux.WaitFor<int>([&](const std::string& screen) -> std::optional<int> {
        const std::optional<int> row = NumberAfter(screen, "row");
        return row && *row != *firstRow ? row : std::nullopt;
    });
    EXPECT_TRUE(laterRow.has_value()) << "the row stayed at " << *firstRow;

    const std::optional<int> order = tmux.Number("order");
    ASSERT_TRUE(order.has_value());
    tmux.Keys("Right");
    EXPECT_TRUE(tmux.WaitForText("order " + std::to_string(*order + 1) + "/4")) << tmux.Screen();

    tmux.Keys("q");
    ASSERT_NO_FATAL_FAILURE(ExpectExitStatus(tmux, "0"));
    ExpectTerminalRestored(tmux);
}

// Every way the player ends gives the terminal back: the status it ends with, and how it gets there.
struct ExitCase {
    const char* name;
    std::string keys;        // sent to the terminal; empty for none
    int signal;              // sent to the player; 0 for none
    bool shortSong;          // plays to the end of the list by itself
    std::string exitStatus;  // as the shell reports it
};

void PrintTo(const ExitCase& exit, std::ostream* out) { *out << exit.name; }

class TerminalExit : public TerminalPlay, public testing::WithParamInterface<ExitCase> {};

TEST_P(TerminalExit, RestoresTheTerminal) {
    const ExitCase& exit = GetParam();
    const Tmux tmux;
    ASSERT_NO_FATAL_FAILURE(StartPlayer(tmux, exit.shortSong ? shortSong : longSong, ""));
    if (!exit.keys.empty()) {
        tmux.Keys(exit.keys);
    }
    if (exit.signal != 0) {
        const std::optional<int> player = tmux.ForegroundChild();
        ASSERT_TRUE(player.has_value());
        kill(*player, exit.signal);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectExitStatus(tmux, exit.exitStatus));
    ExpectTerminalRestored(tmux);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalExit,
                         testing::Values(ExitCase{"Q", "q", 0, false, "0"},
                                         ExitCase{"EndOfList", "", 0, true, "0"},
                                         ExitCase{"CtrlC", "C-c", 0, false, "130"},
                                         ExitCase{"Term", "", SIGTERM, false, "143"},
                                         ExitCase{"Crash", "", SIGSEGV, false, "139"}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane
