// The run's outputs end to end: what the screenshot and the text hold when
// a signal asks for them, outputs that are FIFOs, and the signals that end
// a run at any moment; files written whole or not at all, and outputs
// written to the descriptors the run was given.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "card_fixture.h"
#include "deadline.h"
#include "exec_program.h"
#include "png_file.h"
#include "run_app.h"

namespace {

using namespace std::chrono_literals;

const char* FOREVER = "100000000";

struct Outputs : ::testing::Test {
    Card card{"outputs"};
    void SetUp() override { card.add("CHIP8/game.ch8", {0x12, 0x00}); }
    std::string write(const std::string& name, const std::string& text) {
        writeFile(card.path(name), text);
        return card.path(name);
    }
    // The picture that a plain run ending after `frames` retraces shows.
    std::vector<unsigned char> pictureAfter(const std::string& script, long frames) {
        return runApp({"--card", card.root}, script, frames).rgb;
    }
};

// Reads the file until it decodes as a whole PNG (a picture being written
// does not), for at most a few seconds.
std::vector<unsigned char> awaitPicture(const std::string& path) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    for (int i = 0; i < 200; i++) {
        if (readPngFile(path, rgb, w, h) && w == 640 && h == 480) return rgb;
        std::this_thread::sleep_for(20ms);
    }
    return {};
}

// The menu is printed again in every frame into the buffer it shows; a
// picture or text taken at any moment is that of the last retrace, whole.
TEST_F(Outputs, ATextScreenIsTakenWholeAtAnyMoment) {
    Deadline deadline(60);
    std::vector<unsigned char> menu = pictureAfter("", 5);
    ASSERT_EQ(menu.size(), 640u * 480u * 3u);
    const std::vector<unsigned char> black(menu.size(), 0);
    for (int sig : {SIGINT, SIGTERM}) {
        std::string shot = card.path("shot.png"), text = card.path("text.txt");
        std::vector<unsigned char> asked;
        AppRun run = runWhile({"--headless", "--frames", FOREVER, "--card", card.root, "--screenshot", shot,
                               "--text", text},
                              [&](pid_t pid) {
                                  // Asked for until the menu is on screen: the first
                                  // picture that is not black.
                                  if (!awaitHandler(pid, SIGUSR1)) return;
                                  for (int i = 0; i < 20 && (asked.empty() || asked == black); i++) {
                                      unlink(shot.c_str());
                                      kill(pid, SIGUSR1);
                                      asked = awaitPicture(shot);
                                  }
                                  kill(pid, sig);
                              });
        EXPECT_EQ(run.status, 128 + sig) << run.err;
        EXPECT_TRUE(asked == menu) << "the picture asked for with SIGUSR1, signal " << sig;
        EXPECT_TRUE(awaitPicture(shot) == menu) << "the picture at the end, signal " << sig;
        std::vector<unsigned char> t = readFile(text);
        EXPECT_EQ(std::string(t.begin(), t.end()), menuText(0, "CHIP8/game.ch8", 1)) << sig;
        unlink(shot.c_str());
    }
}

// A FIFO with a reader is written as any file; the reader sees the end of
// the file when the program ends.
TEST_F(Outputs, ScreenshotIntoAFifoWithAReader) {
    Deadline deadline(60);
    std::string fifo = card.path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string bytes;
    AppRun run = runWhile({"--headless", "--frames", "5", "--card", card.root, "--screenshot", fifo}, [&](pid_t) {
        char buffer[4096];
        for (int i = 0; i < 1000; i++) {
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, 20);
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, n);
            if (n == 0 && !bytes.empty()) break;  // the writer closed
        }
    });
    close(fd);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string copy = write("copy.png", bytes);
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(readPngFile(copy, rgb, w, h)) << bytes.size() << " bytes";
    EXPECT_TRUE(rgb == pictureAfter("", 5));
}

// An output whose reader does not read holds the program up in its write;
// SIGINT and SIGTERM still end it, at once. A run ended by them writes into
// a pipe only what its reader takes, and does not wait for more.
TEST_F(Outputs, StopWhileAnOutputWaitsForItsReader) {
    std::string play = write("play.txt", "1 A\n2 -\n");
    struct Case {
        const char* option;
        const char* frames;
        const char* when;
    } cases[] = {
        {"--trace", FOREVER, "during the run"},
        {"--screenshot", "10", "at the end of the run"},  // the menu's picture is over 4 KiB
        {"--screenshot", FOREVER, "when the stop ends the run"},
    };
    for (const Case& c : cases) {
        for (int sig : {SIGINT, SIGTERM}) {
            Deadline deadline(20);
            std::string fifo = card.path("fifo");
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            fcntl(fd, F_SETPIPE_SZ, 4096);
            std::vector<std::string> args = {"--headless", "--frames", c.frames, "--card", card.root, c.option, fifo};
            if (std::string(c.option) == "--trace") args.insert(args.end(), {"--input", play});
            AppRun run = runWhile(args, [&](pid_t pid) {
                EXPECT_TRUE(awaitHandler(pid, sig));
                std::this_thread::sleep_for(500ms);
                kill(pid, sig);
            });
            close(fd);
            unlink(fifo.c_str());
            EXPECT_EQ(run.status, 128 + sig) << c.option << " " << c.when << ", signal " << sig << ": " << run.err;
        }
    }
}

// The signals are handled from the start of the program: here while it
// waits for its script.
TEST_F(Outputs, SignalsWhileTheScriptIsRead) {
    Deadline deadline(60);
    signal(SIGPIPE, SIG_IGN);  // should the program be gone, the write fails
    std::string fifo = card.path("script.fifo"), text = card.path("text.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        int sig;
        int status;
    } cases[] = {
        {SIGUSR1, 0},         // a screenshot asked for: the run goes on
        {SIGINT, 128 + SIGINT},
        {SIGTERM, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        AppRun run = runWhile({"--headless", "--frames", "5", "--card", card.root, "--input", fifo, "--text", text},
                              [&](pid_t pid) {
                                  // Opened once the program opens it to read (a reader
                                  // waiting in open() counts); a program that never does
                                  // fails the test rather than holding it up.
                                  int fd = -1;
                                  for (int i = 0; i < 1500 && fd < 0; i++) {
                                      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                                      if (fd < 0) std::this_thread::sleep_for(20ms);
                                  }
                                  if (fd < 0) {
                                      ADD_FAILURE() << "the program never opened its script";
                                      return;
                                  }
                                  fcntl(fd, F_SETFL, 0);
                                  // The handlers are installed first, before the options are
                                  // read; here the program waits for its script.
                                  kill(pid, c.sig);
                                  std::this_thread::sleep_for(100ms);
                                  const char script[] = "1 DOWN\n2 -\n";
                                  if (c.status == 0 && ::write(fd, script, sizeof script - 1) < 0)
                                      ADD_FAILURE() << "script not written";
                                  close(fd);
                              });
        EXPECT_EQ(run.status, c.status) << c.sig << ": " << run.err;
        if (c.status == 0) {
            std::vector<unsigned char> t = readFile(text);
            EXPECT_EQ(std::string(t.begin(), t.end()), menuText(1, "CHIP8/game.ch8", 1));
        }
    }
}

// The names in a folder that start with a dot: the new files of outputs
// being written, which no run may leave behind.
std::vector<std::string> hiddenNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '.') names.push_back(name);
    }
    return names;
}

// A write that fails (here past a limit on the size of a file, as onto a
// full disk) leaves the file as it was, and the run ends with status 1.
TEST_F(Outputs, AFailedWriteLeavesTheOldFileAsItWas) {
    Deadline deadline(60);
    std::string play = write("play.txt", press(1, "A"));
    std::string shot = write("shot.png", "the old picture\n");
    std::string trace = write("trace.txt", "the old trace\n");
    std::string text = write("text.txt", "the old text\n");
    // The picture and the trace are larger than 1000 bytes, the text and
    // the messages on stderr smaller.
    AppRun run = runWithFileLimit({"--headless", "--frames", "60", "--card", card.root, "--input", play,
                                   "--screenshot", shot, "--trace", trace, "--text", text},
                                  1000);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "pointchip: cannot write the trace \"" + trace + "\": File too large\n"
                       "pointchip: cannot write the screenshot \"" + shot + "\": File too large\n");
    EXPECT_EQ(readText(shot), "the old picture\n");
    EXPECT_EQ(readText(trace), "the old trace\n");
    EXPECT_EQ(readText(text), "");  // the game screen has no text
    EXPECT_EQ(hiddenNames(card.root), std::vector<std::string>{});
}

// A signal that ends the program at once, here before the run starts while
// its first message waits for stderr, leaves the trace it had begun as it
// was, and nothing beside it.
TEST_F(Outputs, ASignalAtOnceLeavesTheOldFileAsItWas) {
    Card bad("signal-outputs");
    bad.add("CHIP8", {'x'});  // a warning is printed before the run
    std::string trace = write("trace.txt", "the old trace\n");
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        Deadline deadline(20);
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const std::string fill(4096, 'x');
        while (::write(fds[1], fill.data(), fill.size()) > 0) {
        }
        const ChildProgram program(POINTCHIP_BINARY, {"--headless", "--frames", "5", "--card", bad.root, "--trace", trace},
                                   false);
        ChildProcess child(program, [&] {
            dup2(fds[1], 2);
            fcntl(2, F_SETFL, 0);
        });
        // The trace's new file is there: the program has begun it.
        for (int i = 0; i < 250 && hiddenNames(card.root).empty(); i++) std::this_thread::sleep_for(20ms);
        EXPECT_EQ(hiddenNames(card.root).size(), 1u) << "signal " << sig;
        child.signal(sig);
        child.finish();
        close(fds[0]);
        close(fds[1]);
        int status = child.waitStatus();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + sig) << "signal " << sig << ": " << status;
        EXPECT_EQ(readText(trace), "the old trace\n") << "signal " << sig;
        EXPECT_EQ(hiddenNames(card.root), std::vector<std::string>{}) << "signal " << sig;
    }
}

// A file replaced keeps its mode, its execute bits too, and a link to it
// stays a link; a new one has the mode a new file gets.
TEST_F(Outputs, ReplacedFilesKeepTheirModeAndLinks) {
    Deadline deadline(60);
    std::string shot = write("shot.png", "the old picture\n"), real = write("real.txt", "the old text\n");
    std::string link = card.path("link.txt"), fresh = card.path("new.txt");
    ASSERT_EQ(chmod(shot.c_str(), 0604), 0);
    ASSERT_EQ(chmod(real.c_str(), 0751), 0);
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    mode_t was = umask(027);
    AppRun run = runRaw({"--headless", "--frames", "5", "--card", card.root, "--screenshot", shot, "--text", link,
                         "--trace", fresh});
    umask(was);
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st;
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_TRUE(awaitPicture(shot) == pictureAfter("", 5));
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readText(real), menuText(0, "CHIP8/game.ch8", 1));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(hiddenNames(card.root), std::vector<std::string>{});
}

// An output named /dev/stdout, /dev/stderr or /dev/fd/N is written to that
// descriptor as the shell gave it: appended where it appends, after what
// was written before where it does not; outputs may share it.
TEST_F(Outputs, DescriptorsAreWrittenAsTheyWereGiven) {
    Deadline deadline(60);
    std::string log = card.path("log.txt"), play = write("play.txt", press(1, "A"));
    const std::string run = std::string("'").append(POINTCHIP_BINARY) + "' --headless --frames 5 --card '" + card.root + "'";
    const std::string menu = menuText(0, "CHIP8/game.ch8", 1);
    const std::string firstPass = "1 0200 1200";
    struct Case {
        std::string command;
        int status;
        std::string starts;  // the log's start; with status 0, its whole text when `passes` is not set
        bool passes;         // the trace is in the log, after `starts`
    } cases[] = {
        {run + " --text /dev/stdout >> '" + log + "'", 0, "old\n" + menu, false},
        {"{ echo first; " + run + " --text /dev/stdout; echo last; } > '" + log + "'", 0, "first\n" + menu + "last\n",
         false},
        {run + " --text /dev/fd/3 3>> '" + log + "'", 0, "old\n" + menu, false},
        {run + " --text /proc/self/fd/3 3>> '" + log + "'", 0, "old\n" + menu, false},
        {run + " --text /dev/stdout --trace /dev/stdout >> '" + log + "'", 0, "old\n" + menu, false},
        {run + " --input '" + play + "' --trace /dev/stderr 2>> '" + log + "'", 0, "old\n", true},
        // Refused: a descriptor open for reading only, whatever it is on (a
        // file, a device, a pipe), and one not given to the run, though the
        // run holds one of that number for another output.
        {run + " --text /dev/stdin < '" + log + "' 2>/dev/null", 2, "old\n", false},
        {run + " --text /dev/fd/9 9</dev/null 2>/dev/null", 2, "old\n", false},
        {"echo x | " + run + " --text /dev/stdin 2>/dev/null", 2, "old\n", false},
        {run + " --text /dev/fd/9 2>/dev/null", 2, "old\n", false},
        {run + " --screenshot /dev/stdout --text /dev/fd/3 3>&- >> '" + log + "' 2>/dev/null", 2, "old\n", false},
    };
    for (const Case& c : cases) {
        writeFile(log, "old\n");
        int status = system(("bash -c \"" + c.command + "\"").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << c.command << ": " << status;
        std::string got = readText(log);
        if (c.passes) {
            EXPECT_EQ(got.rfind(c.starts + firstPass + " ", 0), 0u) << c.command << ": " << got;
        } else {
            EXPECT_EQ(got, c.starts) << c.command;
        }
    }
    // Refused, saying why.
    AppRun refused = runRaw({"--headless", "--card", card.root, "--text", "/dev/fd/9"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "pointchip: cannot write the text \"/dev/fd/9\": descriptor 9 is not open (give it to the "
                           "run open for writing, as 9>FILE does in the shell)\n");
}

}  // namespace
