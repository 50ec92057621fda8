// The run's outputs end to end: what the screenshot and the text hold when
// a signal asks for them, outputs that are FIFOs, and the signals that end
// a run at any moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "card_fixture.h"
#include "deadline.h"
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
                                  // Opened once the program opens it to read.
                                  int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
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

}  // namespace
