// Runs of the card tool against others and against signals, end to end, on
// a card folder and on a FAT image alike: a run waits for another that holds
// the card, up to its bound, saying so; a change made to a folder during a
// run (by hand, by another program) stops it with nothing lost; SIGTERM at
// any step leaves the card as it was or as it was to be, with nothing of the
// run's own beside the folders or in the temporary folder; and runs started
// together, a bounded number of times, lose nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "card_fixture.h"
#include "card_image.h"
#include "command.h"
#include "deadline.h"
#include "fat_fixture.h"
#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

// The card's lock held by the test, as another run holds it.
struct HeldLock {
    int fd;
    explicit HeldLock(const TestCard& card)
        : fd(open(card.root().c_str(), (card.image ? O_RDONLY : O_RDONLY | O_DIRECTORY) | O_CLOEXEC)) {
        EXPECT_EQ(flock(fd, LOCK_EX), 0);
    }
    ~HeldLock() { release(); }
    void release() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// Waits until the run has said `what` on stderr; false when it ended first
// or a minute went by, which only a hang takes.
bool saysSoon(const StartedProgram& run, const std::string& what) {
    for (int i = 0; i < 6000; i++) {
        if (run.errorsSoFar().find(what) != std::string::npos) return true;
        if (run.process->ended()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool haveFatTools() {
    std::string why;
    return fatToolsFound(why);
}

class Runs : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !haveFatTools()) GTEST_SKIP() << "mkfs.fat and mtools are not here";
    }
    Card in{"in"};
};

TEST_P(Runs, ASecondRunWaitsForTheOneThatHoldsTheCard) {
    Deadline deadline(120);
    TestCard sd(GetParam());
    sd.add("zebra.txt", {'z'});
    in.add("pong.ch8", {0x12, 0x00});
    std::map<std::string, std::string> before = sd.entries();

    HeldLock held(sd);
    // Refused at once, or after its bound (whole: a second of waiting is
    // never less), changing nothing.
    for (int wait : {0, 1}) {
        auto start = std::chrono::steady_clock::now();
        ProgramRun refused = runTool(sd.args({"--wait", std::to_string(wait), in.path("pong.ch8")}));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(wait));
        EXPECT_EQ(refused.status, 2) << refused.err;
        EXPECT_NE(refused.err.find("is in use by another run of pointchip-card"), std::string::npos) << refused.err;
        if (wait == 1) {
            EXPECT_NE(refused.err.find("still, after 1 second. "), std::string::npos) << refused.err;
        }
        EXPECT_NE(refused.err.find("Nothing was changed"), std::string::npos) << refused.err;
        EXPECT_EQ(sd.entries(), before);
    }
    // A stop signal while it waits ends it, changing nothing.
    StartedProgram stopped = startTool(sd.args({in.path("pong.ch8")}));
    ASSERT_TRUE(saysSoon(stopped, "waiting for it to end (at most 60 seconds)")) << stopped.errorsSoFar();
    stopped.process->signal(SIGINT);
    ProgramRun interrupted = stopped.finish();
    EXPECT_EQ(interrupted.status, 128 + SIGINT) << interrupted.err;
    EXPECT_EQ(sd.entries(), before);
    // Waiting, then done once the card is free.
    StartedProgram waiting = startTool(sd.args({in.path("pong.ch8")}));
    ASSERT_TRUE(saysSoon(waiting, "waiting for it to end")) << waiting.errorsSoFar();
    EXPECT_EQ(sd.entries(), before);
    held.release();
    ProgramRun run = waiting.finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(sd.entries()["CHIP8/pong.ch8"], std::string("\x12\x00", 2));
}

// A run held just before it would have replaced the folder, while the card
// is changed as a person or another program would: the change is found,
// and the folder stays as it was, with the change.
TEST_P(Runs, AChangeMadeMeanwhileStopsTheRunLosingNothing) {
    Deadline deadline(120);
    in.add("pong.ch8", {0x12, 0x00});
    struct Case {
        const char* what;
        std::string says;
    } cases[] = {
        {"added", "CHIP8/ changed while this run wrote it anew (\"CHIP8/by-hand.ch8\" was added"},
        {"written", "CHIP8/ changed while this run wrote it anew (\"CHIP8/zebra.ch8\" was written to"},
        // As long again: on an image, whose times are kept to two seconds,
        // it may be found as a copy that differs from what it copies.
        {"rewritten", "\"CHIP8/zebra.ch8\""},
        {"removed", "CHIP8/ changed while this run wrote it anew (\"CHIP8/alpha.ch8\" was removed"},
        {"inside", "CHIP8/ changed while this run wrote it anew (\"CHIP8/Saves/slot2\" was added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCard sd(GetParam());
        sd.folder("CHIP8");
        sd.folder("CHIP8/Saves");
        sd.add("CHIP8/zebra.ch8", {0x12, 0x02});
        sd.add("CHIP8/alpha.ch8", {0x12, 0x04});
        sd.add("CHIP8/Saves/slot1", {1});
        // The folder made and its four entries written: stopped there.
        StartedProgram run = startTool(sd.args({in.path("pong.ch8")}),
                                    {"POINTCHIP_CARD_STOP_AFTER=5", "POINTCHIP_CARD_STOP_SIGNAL=" + std::to_string(SIGSTOP)});
        ASSERT_TRUE(run.process->awaitStop()) << run.errorsSoFar();
        if (std::string(c.what) == "added") sd.add("CHIP8/by-hand.ch8", {0x12, 0x06});
        if (std::string(c.what) == "written") sd.add("CHIP8/zebra.ch8", {0x12, 0x08, 0x00, 0xE0}, true);
        if (std::string(c.what) == "rewritten") sd.add("CHIP8/zebra.ch8", {0x12, 0x08}, true);
        if (std::string(c.what) == "removed") sd.remove("CHIP8/alpha.ch8");
        if (std::string(c.what) == "inside") sd.add("CHIP8/Saves/slot2", {2});
        std::map<std::string, std::string> changed = sd.entries();
        changed.erase("CHIP8.pointchip-new");
        for (auto it = changed.begin(); it != changed.end();)
            it = it->first.rfind("CHIP8.pointchip-new/", 0) == 0 ? changed.erase(it) : std::next(it);
        ProgramRun done = run.finish();
        EXPECT_EQ(done.status, 2) << done.out << done.err;
        EXPECT_NE(done.err.find(c.says), std::string::npos) << done.err;
        EXPECT_NE(done.err.find("CHIP8/ is as it was"), std::string::npos) << done.err;
        EXPECT_EQ(sd.entries(), changed);
        sd.expectNoLeftover();
    }
}

// SIGTERM after each change a run makes: it ends by the signal, with the
// folder as it was or as it was to be, and nothing of its own beside it or
// in the temporary folder.
TEST_P(Runs, SigtermAtAnyStepLeavesTheCardWholeAndNothingBeside) {
    Deadline deadline(240);
    in.add("new.ch8", {0x12, 0x00});
    in.add("a very long name of a program indeed.ch8", {0x12, 0x02});
    auto fresh = [&](TestCard& sd) {
        sd.folder("CHIP8");
        sd.add("CHIP8/zebra.ch8", {0x12, 0x04});
        sd.add("CHIP8/alpha.ch8", {0x12, 0x06});
    };
    TestCard whole(GetParam());
    fresh(whole);
    std::map<std::string, std::string> old = whole.entries();
    ASSERT_EQ(runTool(whole.args({in.root})).status, 0);
    std::map<std::string, std::string> made = whole.entries();

    int stops = 0;
    for (int n = 1; n < 40; n++) {
        TestCard sd(GetParam());
        fresh(sd);
        Card tmp("tmp");
        ProgramRun run = runTool(sd.args({in.root}), {"POINTCHIP_CARD_STOP_AFTER=" + std::to_string(n),
                                                   "POINTCHIP_CARD_STOP_SIGNAL=" + std::to_string(SIGTERM),
                                                   "TMPDIR=" + tmp.root});
        if (run.status == 0) break;
        stops++;
        EXPECT_EQ(run.status, 128 + SIGTERM) << n << ": " << run.err;
        EXPECT_NE(run.err.find("stopped by SIGTERM"), std::string::npos) << run.err;
        std::map<std::string, std::string> after = sd.entries();
        EXPECT_TRUE(after == old || after == made) << "stopped after change " << n;
        sd.expectNoLeftover();
        EXPECT_TRUE(fs::is_empty(tmp.root)) << n;
    }
    // The folder made, its four entries, and the swap or the two renames,
    // and the removal of the old.
    EXPECT_EQ(stops, GetParam() ? 8 : 7);
}

// Runs started together on one card, each with a program of its own, a
// bounded number of times (not for a time): each that says it is done has
// its program on the card, nothing that was there is lost, nothing of the
// runs' work is left, and an image's file system is sound. On an image the
// first runs make it together.
TEST_P(Runs, RunsAtOnceLoseNothing) {
    Deadline deadline(240);
    const int ROUNDS = 3, RUNS = 4;
    TestCard sd(GetParam(), false);
    if (!GetParam()) sd.add("CHIP8/g01.ch8", {0x12, 0x00});
    std::map<std::string, std::string> kept = GetParam() ? std::map<std::string, std::string>() : sd.entries();
    Card tmp("tmp");
    for (int round = 0; round < ROUNDS; round++) {
        std::vector<StartedProgram> runs;
        std::vector<std::string> paths;
        for (int r = 0; r < RUNS; r++) {
            std::string name = std::string("r").append(std::to_string(round)) + "-" + std::to_string(r) + ".ch8";
            in.add(name, {0x12, (unsigned char)(2 * (round * RUNS + r))});
            // One of them writes SCHIP/, the others CHIP8/.
            std::vector<std::string> more = {in.path(name)};
            if (r == 1) more.insert(more.begin(), "--schip");
            paths.push_back(std::string(r == 1 ? "SCHIP/" : "CHIP8/") + name);
            runs.push_back(startTool(sd.args(more), {"TMPDIR=" + tmp.root}));
        }
        std::vector<ProgramRun> done;
        for (StartedProgram& run : runs) done.push_back(run.finish());
        std::map<std::string, std::string> now = sd.entries();
        for (int r = 0; r < RUNS; r++) {
            // Done, or refused as it waited too long, which changes nothing.
            EXPECT_TRUE(done[r].status == 0 || done[r].status == 2) << done[r].err;
            if (done[r].status != 0) {
                EXPECT_NE(done[r].err.find("is in use by another run"), std::string::npos) << done[r].err;
                EXPECT_EQ(now.count(paths[r]), 0u) << paths[r];
                continue;
            }
            EXPECT_EQ(now[paths[r]], (std::string{0x12, (char)(2 * (round * RUNS + r))})) << paths[r];
            kept[paths[r]] = now[paths[r]];
        }
        for (const auto& [path, what] : kept) EXPECT_EQ(now[path], what) << "round " << round << ": " << path;
        sd.expectNoLeftover();
        EXPECT_TRUE(fs::is_empty(tmp.root));
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, Runs, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Image" : "Folder"; });

}  // namespace
